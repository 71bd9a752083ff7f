/*
 * Finds a runtime's ads manager through a slot kept as a runtime extension. Registering stores a
 * borrowed pointer there, read again at each lookup; while it is null, NoAdsService answers.
 */
#include "ads/AdsService.h"

#include "ads/NoAdsService.h"
#include "engine/Runtime.h"

namespace Vemko::Ads {

namespace {

struct AdsServiceSlot {
  explicit AdsServiceSlot(engine::Runtime&) {}
  AdsService* service = nullptr;
};

}  // namespace

AdsService& AdsFor(engine::Runtime& runtime) {
  if (AdsService* s = runtime.Extension<AdsServiceSlot>().service) return *s;
  return runtime.Extension<NoAdsService>();
}

void RegisterAdsService(engine::Runtime& runtime, AdsService* service) {
  runtime.Extension<AdsServiceSlot>().service = service;
}

}  // namespace Vemko::Ads
