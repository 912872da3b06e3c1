// What the host's call-backs do, once their texts are byte strings. The
// exported Java_com_qv_nw_ScoreWrapper_* functions convert their arguments
// and forward here; a desktop host or a test delivers call-backs here
// directly. Everything happens at once on the calling thread: the game-state
// record is changed and saved, or a notification is posted synchronously.
#pragma once

#include <string>
#include <string_view>

class HostCallbacks {
public:
    // Posts "httpresponse" with the reply envelope; an empty body posts
    // nothing.
    static void ApiHTTPResponse(const std::string& command, const std::string& body);
    static void ApiInAppResponse(const std::string& coins);      // "assigninapp"
    static void ApiInAppAdResponse(const std::string& reward);   // "assigninappads"
    static void ApiProductInfo1(const std::string& details);     // "showbuyscreen"
    static void ApiRankUpdate(const std::string& rank);          // "rankupdate"
    static void ApiResponse(const std::string& text);            // "datarecieved"
    static void ApiStartChallenge(const std::string& challenge); // "challengestart", no object
    // Sets the stored score to the whole-number value of the text.
    static void ApiScoreUpdate(const std::string& value);
    // Operation 1 adds the whole-number value to the stored score, any other
    // operation subtracts it.
    static void ApiCoinUpdate(const std::string& amount, int operation);
    // Takes "score", "gamecount" and "sound" from a JSON object.
    static void ApiScoreRestore(const std::string& backup);
    static std::string ApiOnBackup(); // always ""
    static void ApiMiniGameDisabled();

    // The whole-number value of a host text, read like C's atoi (leading
    // spaces, a sign, digits, anything after them ignored) but clamped to
    // the int range; a text that does not start with a number gives 0.
    static int wholeNumber(std::string_view text);
};
