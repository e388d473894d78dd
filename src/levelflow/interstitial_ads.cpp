/*
 * Initialises the advertising service at each start, then advances a counter held by the runtime
 * and requests an advert when it reaches two.
 */
#include "levelflow/interstitial_ads.hpp"
#include "platform/registration.hpp"

namespace {
constexpr const char* kStartsCounter = "InterstitialAds.olumSayisi";
constexpr int kStartsPerAdvert = 2;
}  // namespace

int& InterstitialAds::olumSayisi(FennickPlatform::Runtime& runtime) { return runtime.runCounter(kStartsCounter); }

void InterstitialAds::onStart() {
    runtime().adverts().initialize(androidId);
    // A reference, so the increment and reset reach the shared counter: it runs 1, 2, back to 0.
    int& starts = olumSayisi(runtime());
    ++starts;
    if (starts == kStartsPerAdvert) {
        ShowIntersitialAd();
        // Reset whether or not the advert was ready.
        starts = 0;
    }
}

void InterstitialAds::ShowIntersitialAd() {
    FennickPlatform::AdvertisingClient& adverts = runtime().adverts();
    if (adverts.isReady(videoID)) adverts.show(videoID);
}

FENNICK_COMPONENT(InterstitialAds)
