// Web pages and notifications: opened with the desktop's opener and shown
// with its notifier, with every text handed over as one argument and only
// web addresses opened; printed or logged when there is no such program.
#include "DesktopHostTest.h"

#include "host/javaInvoke.h"

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using desktoptest::DesktopHostTest;

namespace {

// Stands small shell scripts in for the desktop's opener and notifier, so that the tests can read
// which arguments the host really handed over. A test puts the script's path in a setting with
// `configure`, makes the game's call through javaInvoke, and then runs frames until the record
// file holds enough lines, because the programs run apart from the test. Where a page or notice is
// to be printed instead, the test waits for the host's log.
class PagesTest : public DesktopHostTest {
protected:
    // A program that writes each of its arguments on a line of `record`.
    std::string recorder(const std::string& name, const std::string& record)
    {
        const std::string path = tempDir() + "/" + name;
        // The script appends, so several runs can share one record. It prints one line per
        // argument, so a text that was split on its way shows up as extra lines. The stream is a
        // temporary and is closed before the file is made executable and run.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                            << record << "'\n";
        chmod(path.c_str(), 0755);
        return path;
    }
    static std::vector<std::string> lines(const std::string& file)
    {
        // A file that does not exist yet gives an empty list, so `waitForLines` can poll before
        // the first program has written.
        std::vector<std::string> out;
        std::ifstream in(file);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }
    bool waitForLines(const std::string& file, size_t n)
    {
        return runFramesUntil([&] { return lines(file).size() >= n; }, 10);
    }
};

TEST_F(PagesTest, PagesOpenWithTheOpenerAsOneEncodedWebAddress)
{
    const std::string opened = tempDir() + "/opened.txt";
    configure("opener", recorder("opener", opened));
    configure("page.store", "https://store.test/app?id=%s");
    configure("page.social", "https://social.test/orblix");
    configure("page.crossad", "https://promo.test/tile/%d");

    // This package name holds characters that mean something to an address or a shell. They must
    // arrive encoded inside the id: & as %26, = as %3D, $ as %24 and a space as +.
    javaInvoke::showAppDownload("com.qv.x&y=$(touch z) z", 1);
    javaInvoke::showAppRating("Orblix", "com.qv.orblix", 1);
    javaInvoke::showFB();
    JniMethodInfo info;
    // The cross-ad call is looked up by name and signature; of its two ints, the first fills the
    // %d, so 4 gives tile/4.
    ASSERT_TRUE(javaInvoke::getStaticMethodInfo(info, "showCrossAd", "(II)V"));
    javaInvoke::callStaticVoidMethod(info, 4, 1);
    javaInvoke::showAppSharing("Orblix", "https://share.test/r?key=K-1", 10);

    ASSERT_TRUE(waitForLines(opened, 5));
    std::vector<std::string> got = lines(opened);
    std::sort(got.begin(), got.end()); // each opener runs on its own
    EXPECT_EQ(got, (std::vector<std::string>{
                       "https://promo.test/tile/4",
                       "https://share.test/r?key=K-1",
                       "https://social.test/orblix",
                       "https://store.test/app?id=com.qv.orblix",
                       "https://store.test/app?id=com.qv.x%26y%3D%24%28touch+z%29+z",
                   }));
}

TEST_F(PagesTest, OnlyWebAddressesAreOpened)
{
    const std::string opened = tempDir() + "/opened.txt";
    configure("opener", recorder("opener", opened));
    configure("page.store", "https://store.test/app?id=%s");
    configure("page.social", "file:///etc/passwd");
    // A share text that is no web address is shared as a package's store page.
    javaInvoke::showAppSharing("Orblix", "javascript:alert(1)", 10);
    javaInvoke::showFB();
    ASSERT_TRUE(waitForHostLog("social page: not a web address"));
    ASSERT_TRUE(waitForLines(opened, 1));
    // Time for a wrongly opened social page to reach the record before the exact comparison.
    runFramesFor(0.2);
    EXPECT_EQ(lines(opened),
              std::vector<std::string>{"https://store.test/app?id=javascript%3Aalert%281%29"});
}

TEST_F(PagesTest, WithoutAnOpenerOrAnAddressThePageIsPrintedForThePlayer)
{
    configure("page.store", "https://store.test/app?id=%s");
    javaInvoke::showAppDownload("com.qv.other", 1);
    EXPECT_TRUE(waitForHostLog("store page: https://store.test/app?id=com.qv.other"));
    configure("page.store", "");
    javaInvoke::showAppSharing("Orblix", "com.qv.orblix", 1);
    EXPECT_TRUE(waitForHostLog("share Orblix: com.qv.orblix (no store page address is set"));
    javaInvoke::showFB();
    EXPECT_TRUE(waitForHostLog("social page: no address is set (ORBLIX_SOCIAL_PAGE)"));
}

TEST_F(PagesTest, TheBonusReminderSwitchShowsANotification)
{
    const std::string shown = tempDir() + "/shown.txt";
    configure("notifier", recorder("notifier", shown));
    javaInvoke::updateNotification(1);
    ASSERT_TRUE(waitForLines(shown, 3));
    // The "--" comes first to end the options, so a title or text that begins with a dash is not
    // read as one.
    EXPECT_EQ(lines(shown), (std::vector<std::string>{"--", "Orblix", "Bonus reminders are on"}));

    configure("notifier", "log");
    javaInvoke::updateNotification(0);
    EXPECT_TRUE(waitForHostLog("notification (no notifier): Orblix: Bonus reminders are off"));
}

} // namespace
