// The names of the broadcast notifications, written once. The names are
// the system's own, spelling included: observers and posters on both
// sides of the host bridge rely on them.
#pragma once

namespace notify {

inline constexpr const char* kHttpResponse = "httpresponse";   // a server reply's envelope
inline constexpr const char* kInAppAssigned = "assigninapp";   // coins bought (host)
inline constexpr const char* kInAppReceived = "inapprecieved"; // coins credited (gameData)
inline constexpr const char* kAdReward = "assigninappads";     // a rewarded video's reward
inline constexpr const char* kShowBuyScreen = "showbuyscreen"; // product details
inline constexpr const char* kRankUpdate = "rankupdate";       // "rank/players"
inline constexpr const char* kReferralAvailable = "referralAvailable";
inline constexpr const char* kUpdateInventory = "updateinventory"; // lives, moves, seconds bought
inline constexpr const char* kEnableLeaderboard = "enabledisbalelead"; // "1" or "0"
inline constexpr const char* kLoginError = "updateloginerror";
inline constexpr const char* kEnableControls = "enableDisableControls";
inline constexpr const char* kForumPosted = "forummsgposted";
inline constexpr const char* kDataReceived = "datarecieved";
inline constexpr const char* kChallengeStart = "challengestart";
inline constexpr const char* kUserLoggedIn = "userloggedin";
inline constexpr const char* kUpdateScore = "updatescore";

} // namespace notify
