// Attribution event names of the ad funnel, sent through the attribution service by the ad
// placements and by the attribution manager's ad callbacks.
#pragma once

namespace AFTrackingTag {

inline constexpr const char* AF_INTER_CALL = "af_inters_call_show";
inline constexpr const char* AF_INTER_PASS_CAPPING = "af_inters_passed_capping_time";
inline constexpr const char* AF_INTER_AVAILABLE = "af_inters_available";
inline constexpr const char* AF_INTER_DISPLAYED = "af_inters_displayed";
inline constexpr const char* AF_INTER_LOAD_FAIL = "af_inters_load_fail";
inline constexpr const char* AF_RW_API_CALLED = "af_rewarded_call_show";
inline constexpr const char* AF_RW_ELIGIBLE = "af_rewarded_available";
inline constexpr const char* AF_RW_DISPLAYED = "af_rewarded_displayed";
inline constexpr const char* AF_RW_COMPLETED = "af_rewarded_completed";
inline constexpr const char* AF_RW_LOAD_FAIL = "af_rewarded_load_fail";

}  // namespace AFTrackingTag
