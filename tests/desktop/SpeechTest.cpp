// Speech through espeak-ng, rendered to WAV files in test mode: what the
// game says is really synthesised, one utterance at a time.
#include "DesktopHostTest.h"

#include "host/javaInvoke.h"

#include <cstdio>
#include <filesystem>
#include <regex>

using desktoptest::DesktopHostTest;

namespace {

// The RMS amplitude of a WAV file as sox measures it; -1 when unreadable.
double rmsAmplitude(const std::string& file)
{
    const std::string command = "sox '" + file + "' -n stat 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    std::string out;
    char buf[512];
    while (std::fgets(buf, sizeof buf, p))
        out += buf;
    pclose(p);
    std::smatch m;
    if (!std::regex_search(out, m, std::regex(R"(RMS\s+amplitude:\s+([0-9.eE+-]+))"))) return -1;
    return std::stod(m[1]);
}

class SpeechTest : public DesktopHostTest {
protected:
    std::vector<std::string> wavFiles()
    {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(tempDir()))
            if (entry.path().extension() == ".wav") out.push_back(entry.path().string());
        return out;
    }
    // Everything spoken so far in this test.
    std::vector<std::string> spoken()
    {
        std::vector<std::string> out;
        for (const auto& line : hostLog())
            if (line.rfind("spoke: ", 0) == 0) out.push_back(line.substr(7));
        return out;
    }
};

TEST_F(SpeechTest, WhatTheGameSaysIsSynthesisedAndNotSilent)
{
    configure("speech", "wav:" + tempDir());
    javaInvoke::SpeakOut("Tap level to play");
    ASSERT_TRUE(waitForHostLog("spoke: Tap level to play"));
    const auto files = wavFiles();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_GT(rmsAmplitude(files.front()), 0.01);
}

TEST_F(SpeechTest, OneUtteranceAtATimeAndOnlyTheNewestWaits)
{
    configure("speech", "wav:" + tempDir());
    // The first starts at once; the second waits and is replaced by the third.
    javaInvoke::SpeakOut("one");
    javaInvoke::SpeakOut("two");
    javaInvoke::SpeakOut("three");
    std::vector<std::string> said;
    ASSERT_TRUE(runFramesUntil([&] {
        said = spoken();
        return said.size() >= 2;
    }));
    runFramesFor(0.3);
    said = spoken();
    EXPECT_EQ(said, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(wavFiles().size(), 2u);
}

TEST_F(SpeechTest, TheSpeechTextCannotActAsAnOptionOfTheSynthesiser)
{
    configure("speech", "wav:" + tempDir());
    javaInvoke::SpeakOut("-w /tmp/orblix-speech-option-test.wav hello");
    ASSERT_TRUE(waitForHostLog("spoke: -w"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/orblix-speech-option-test.wav"));
    EXPECT_EQ(wavFiles().size(), 1u);
}

} // namespace
