/*
 * Keeps a list entry as wide as the inside of its list, storing what it looked up so later calls
 * go straight to the width.
 */
#include "ui/ui_placeholder.hpp"
#include "platform/registration.hpp"

namespace Halvenmark::Fennick::Scripts {

void UIPlaceholder::FitToList() {
    if (!verticalLayoutGroup || !_rectTransform || !_parentRectTransform) {
        P::Transform* parent = transform().parent();
        auto* group = parent ? parent->object().getComponentInParent<P::VerticalLayoutGroup>(true) : nullptr;
        if (!group) return;
        auto* own = dynamic_cast<P::RectangleTransform*>(&transform());
        auto* list = dynamic_cast<P::RectangleTransform*>(&group->transform());
        // Nothing is stored until both casts succeed, so a failed lookup is tried again next
        // frame.
        if (!own || !list) return;
        verticalLayoutGroup = group;
        _parentRectTransform = list;
        _rectTransform = own;
        own->pivot = {0, 1};
    }
    const P::RectOffset& padding = verticalLayoutGroup->padding;
    // A list 400 wide with paddings of 10 and 20 gives 370.
    _rectTransform->sizeDelta.x =
        _parentRectTransform->rect().width - static_cast<float>(padding.left + padding.right);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::UIPlaceholder)
