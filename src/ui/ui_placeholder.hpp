#pragma once
// An entry of a lobby or match list: the elements it may fill (which ones
// depends on its content type, filled by the match layer) and the width fit to
// its list.

#include "match/arena_helper.hpp"
#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class UIPlaceholder : public P::Component {
public:
    P::Ref<P::RectangleTransform> _rectTransform;
    P::Ref<P::RectangleTransform> _parentRectTransform;
    P::Ref<P::VerticalLayoutGroup> verticalLayoutGroup;
    ArenaHelper::ContentType ContentType = ArenaHelper::ContentType::Player;
    P::Ref<P::TextLabel> KD, Rank, Score;
    P::Ref<P::TextureImage> Icon;
    P::Color32 HighlightedColor;
    P::Ref<P::TextLabel> KillerName, VictimName;
    P::Ref<P::TextureImage> WeaponIcon;
    P::Ref<P::TextLabel> Mode, Map, Count, Name;
    P::Ref<P::TextureImage> ImagePlaceholder;
    P::Ref<P::Button> Button;
    P::Ref<P::SpriteImage> Background;
    P::Ref<P::TextureImage> SelectionIndicator;
    FENNICK_FIELDS(_rectTransform, _parentRectTransform, verticalLayoutGroup, ContentType, KD, Rank, Score, Icon,
                   HighlightedColor, KillerName, VictimName, WeaponIcon, Mode, Map, Count, Name, ImagePlaceholder,
                   Button, Background, SelectionIndicator)

    void onEnable() override { FitToList(); }
    void onFrame() override { FitToList(); }

    // Width of the list's rectangle minus its left and right padding, height
    // kept. The first time (or once a part is gone) it finds the nearest
    // vertical layout group above it and pivots itself at its top-left corner.
    void FitToList();
};

}  // namespace Halvenmark::Fennick::Scripts
