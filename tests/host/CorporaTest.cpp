// Real-world reply bodies through the reply call-back: every file of the
// JSON parsing test suite and every naughty string is posted in its envelope
// and read back out of it unchanged, whatever it holds.
#include "HostTestSupport.h"

#include "app/gameData.h"
#include "host/HostCallbacks.h"
#include "host/HostVM.h"
#include "host/ReplyEnvelope.h"

#include <rapidjson/document.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<fs::path> suiteFiles()
{
    std::vector<fs::path> files;
    for (const char* dir : {"test_parsing", "test_transform"})
        for (const auto& entry :
             fs::directory_iterator(fs::path(ORBLIX_CORPORA_DIR) / "JSONTestSuite" / dir))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<std::string> naughtyStrings()
{
    rapidjson::Document doc;
    const std::string text = readFile(fs::path(ORBLIX_CORPORA_DIR) / "blns" / "blns.json");
    doc.Parse(text.data(), text.size());
    std::vector<std::string> out;
    if (!doc.IsArray()) return out;
    for (const auto& v : doc.GetArray())
        if (v.IsString()) out.emplace_back(v.GetString(), v.GetStringLength());
    return out;
}

bool isUtf8(const std::string& bytes)
{
    return eng::utf16ToUtf8(eng::utf8ToUtf16(bytes)) == bytes;
}

class CorporaTest : public hosttest::HostFixture {
protected:
    // Delivers `body` as the host would and checks what the receivers get.
    void deliverThroughHost(const std::string& body, const std::string& label)
    {
        posted_.clear();
        const std::string hostText = hosttest::replyBytes("corpus", body);
        if (isUtf8(body)) {
            ASSERT_EQ(hostText, body) << label;
        }
        if (hostText.empty()) {
            EXPECT_TRUE(posted_.empty()) << label;
            return;
        }
        ASSERT_EQ(posted_.size(), 1u) << label;
        ASSERT_EQ(posted_[0].name, "httpresponse");
        const ServerReply reply = ServerReply::fromEnvelope(posted_[0].object.value_or(""));
        EXPECT_EQ(reply.command, "corpus") << label;
        EXPECT_EQ(reply.data, hostText) << label;
    }
};

TEST_F(CorporaTest, JsonTestSuiteFilesThroughTheHost)
{
    gameData::getData(); // the game-state record observes every reply too
    const auto files = suiteFiles();
    ASSERT_GT(files.size(), 300u);
    for (const auto& file : files)
        deliverThroughHost(readFile(file), file.filename().string());
}

TEST_F(CorporaTest, JsonTestSuiteFilesByteForByte)
{
    // Bytes that are not UTF-8 cannot survive a host string, but the
    // envelope itself keeps every byte of whatever body it is given.
    for (const auto& file : suiteFiles()) {
        const std::string body = readFile(file);
        posted_.clear();
        HostCallbacks::ApiHTTPResponse("corpus", body);
        if (body.empty()) {
            EXPECT_TRUE(posted_.empty());
            continue;
        }
        ASSERT_EQ(posted_.size(), 1u) << file;
        EXPECT_EQ(ServerReply::fromEnvelope(*posted_[0].object).data, body) << file;
    }
}

TEST_F(CorporaTest, ADeeplyNestedSuccessfulReplyReachesItsReceiverAndIsRefusedThere)
{
    // Valid JSON, nested far deeper than any reply: carried whole to the
    // receivers, whose parsing refuses it without exhausting the stack.
    const std::string body = R"({"status":"success","key":"K1","uid":"U1","deep":)" +
                             std::string(200000, '[') + std::string(200000, ']') + "}";
    gameData::getData();
    hosttest::replyBytes("referralKey", body);
    ASSERT_EQ(posted_.size(), 1u);
    EXPECT_EQ(ServerReply::fromEnvelope(*posted_[0].object).data, body);
    EXPECT_EQ(gameData::getData()->referralKey, "");
}

TEST_F(CorporaTest, NaughtyStringsThroughTheHost)
{
    gameData::getData();
    const auto strings = naughtyStrings();
    ASSERT_GT(strings.size(), 500u);
    for (size_t i = 0; i < strings.size(); ++i)
        deliverThroughHost(strings[i], "blns #" + std::to_string(i));
}

} // namespace
