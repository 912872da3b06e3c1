// The sounds: every one is a well-formed MP3 from its first frame to its
// last, effects are short and the two tunes long; where sox is installed it
// decodes each one, and the tunes start and end in silence so that their
// loop has no click.

#include "tests/assets/AssetFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace assettest;

namespace {

// Result of walkFrames. ok stays false until the whole file has been walked, so an early return
// only has to set error; frames and sampleRate then hold what was read up to that point.
struct Mp3 {
    bool ok = false;
    std::string error;
    int frames = 0;
    int sampleRate = 0;
    // Each MPEG-1 Layer III frame holds 1152 samples, so at 44100 Hz two frames last 2304 / 44100,
    // about 0.052 s. The test for a zero rate covers a walk that met no valid frame.
    double seconds() const { return sampleRate ? frames * 1152.0 / sampleRate : 0; }
};

// Walks the MPEG-1 Layer III frames of a file (after an ID3v2 tag if there is
// one, up to an ID3v1 tag if there is one); every byte must belong to a frame.
Mp3 walkFrames(const std::string& data)
{
    // In kbit/s, indexed by the upper four bits of the third header byte. The zeros at both ends
    // mark indexes that give no usable bitrate; walkFrames refuses them, as it does the zero in
    // kRates.
    static const int kBitrates[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                      112, 128, 160, 192, 224, 256, 320, 0};
    static const int kRates[4] = {44100, 48000, 32000, 0};
    Mp3 m;
    const auto* p = reinterpret_cast<const unsigned char*>(data.data());
    size_t n = data.size(), pos = 0;
    // The tag's size is stored in four bytes of seven bits each and leaves out the tag's own
    // 10-byte header. Size bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so the first frame is expected
    // at byte 267. A size that points past the end skips the loop and fails the check of pos
    // against n.
    if (n >= 10 && std::memcmp(p, "ID3", 3) == 0)
        pos = 10 + ((p[6] & 0x7f) << 21 | (p[7] & 0x7f) << 14 | (p[8] & 0x7f) << 7 | (p[9] & 0x7f));
    if (n >= 128 && std::memcmp(p + n - 128, "TAG", 3) == 0) n -= 128;
    while (pos < n) {
        // The length test comes first because the four header bytes are read from here on. A sync
        // is eleven set bits: all of the first byte and the top three of the second.
        if (pos + 4 > n || p[pos] != 0xff || (p[pos + 1] & 0xe0) != 0xe0) {
            m.error = "no frame sync at byte " + std::to_string(pos);
            return m;
        }
        // Version 3 is MPEG-1 and layer 1 is Layer III in the header's coding. The byte 0xfb gives
        // (0xfb >> 3) & 3 = 3 and (0xfb >> 1) & 3 = 1, which passes.
        int version = (p[pos + 1] >> 3) & 3, layer = (p[pos + 1] >> 1) & 3;
        int bitrate = kBitrates[p[pos + 2] >> 4], rate = kRates[(p[pos + 2] >> 2) & 3];
        int padding = (p[pos + 2] >> 1) & 1;
        if (version != 3 || layer != 1 || bitrate == 0 || rate == 0) {
            m.error = "not an MPEG-1 Layer III frame at byte " + std::to_string(pos);
            return m;
        }
        // The first frame sets the rate and the later ones must match it, since seconds() divides
        // the total by one rate.
        if (m.sampleRate && rate != m.sampleRate) {
            m.error = "sample rate changes at byte " + std::to_string(pos);
            return m;
        }
        m.sampleRate = rate;
        // 1152 samples are 144 bytes per bit of rate, times 1000 for kbit. At 128 kbit/s and 44100
        // Hz that is 18432000 / 44100 = 417 after integer division, or 418 with padding. A zero
        // bitrate or rate was refused above, so pos moves on and the division is defined.
        pos += 144000 * bitrate / rate + padding;
        ++m.frames;
    }
    if (pos != n) {
        m.error = "the last frame is cut short";
        return m;
    }
    m.ok = m.frames > 0;
    if (!m.ok) m.error = "no frames";
    return m;
}

// Chooses which length limits apply and which files are checked for silence. A tune under another
// name would be held to the two seconds of an effect.
bool isTune(const std::string& name)
{
    return name == "gfx/sfx/bggame.mp3" || name == "gfx/sfx/gamescreen.mp3";
}

std::vector<Entry> sounds()
{
    std::vector<Entry> out;
    for (const auto& e : readManifest())
        if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".mp3") == 0)
            out.push_back(e);
    return out;
}

bool haveSox()
{
    // The shell returns a non-zero status when it cannot find the program, so only a sox that runs
    // gives 0.
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// Output of a shell command, or "" when it fails.
std::string run(const std::string& command)
{
    std::string out;
    FILE* f = popen(command.c_str(), "r");
    if (!f) return out;
    char buf[65536];
    size_t got;
    while ((got = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, got);
    // The status is known only after the pipe is closed. Output of a command that failed midway is
    // dropped, so callers need only test for an empty string.
    return pclose(f) == 0 ? out : std::string();
}

} // namespace

TEST(Mp3Frames, WalksWholeFilesAndRefusesBrokenOnes)
{
    // One 128 kbit/s 44.1 kHz frame is 417 bytes.
    std::string frame(417, '\0');
    // 0x90 selects bitrate index 9 (128) and rate index 0 (44100) without padding. walkFrames does
    // not look at the fourth byte.
    frame[0] = '\xff', frame[1] = '\xfb', frame[2] = '\x90', frame[3] = '\x64';
    Mp3 two = walkFrames(frame + frame);
    EXPECT_TRUE(two.ok) << two.error;
    EXPECT_EQ(two.frames, 2);
    EXPECT_EQ(two.sampleRate, 44100);
    // The second header is whole, so the walk steps to byte 834 while the data ends at 617.
    EXPECT_FALSE(walkFrames(frame + frame.substr(0, 200)).ok); // cut short
    EXPECT_FALSE(walkFrames("RIFF" + frame).ok);               // not an MP3
    EXPECT_FALSE(walkFrames("").ok);
}

TEST(Sounds, EveryOneIsAnMp3OfTheRightLength)
{
    auto list = sounds();
    ASSERT_EQ(list.size(), 10u) << "eight effects and two tunes";
    for (const auto& e : list) {
        SCOPED_TRACE(e.name);
        Mp3 m = walkFrames(readFile(assetRoot() + "/" + e.name));
        ASSERT_TRUE(m.ok) << m.error;
        EXPECT_EQ(m.sampleRate, 44100);
        if (isTune(e.name)) {
            EXPECT_GE(m.seconds(), 10.0);
            EXPECT_LE(m.seconds(), 60.0);
        } else {
            EXPECT_GE(m.seconds(), 0.05);
            EXPECT_LE(m.seconds(), 2.0) << "effects are short";
        }
    }
}

TEST(Sounds, SoxDecodesEveryOne)
{
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    for (const auto& e : sounds()) {
        SCOPED_TRACE(e.name);
        std::string path = assetRoot() + "/" + e.name;
        std::string out = run("sox --i -D '" + path + "' 2>/dev/null");
        if (out.empty()) GTEST_SKIP() << "sox cannot read MP3 here (libsox-fmt-mp3)";
        double seconds = std::atof(out.c_str());
        // Compares sox's duration with the one counted from frames. The tolerance of 0.1 s is a
        // little under four frames.
        EXPECT_NEAR(seconds, walkFrames(readFile(path)).seconds(), 0.1);
    }
}

TEST(Sounds, TunesStartAndEndInSilence)
{
    if (!haveSox()) GTEST_SKIP() << "sox is not installed";
    for (const auto& e : sounds()) {
        if (!isTune(e.name)) continue;
        SCOPED_TRACE(e.name);
        std::string raw =
            run("sox '" + assetRoot() + "/" + e.name + "' -t s16 -r 44100 -c 1 - 2>/dev/null");
        if (raw.empty()) GTEST_SKIP() << "sox cannot read MP3 here (libsox-fmt-mp3)";
        // sox was asked for signed 16-bit mono, so two bytes make one sample.
        std::vector<int16_t> s(raw.size() / 2);
        std::memcpy(s.data(), raw.data(), s.size() * 2);
        // Largest absolute sample in [from, to). Widening to int lets -32768 become 32768.
        auto peak = [&](size_t from, size_t to) {
            int top = 0;
            for (size_t i = from; i < to; ++i)
                top = std::max(top, std::abs(static_cast<int>(s[i])));
            return top;
        };
        const size_t edge = 44100 / 200; // 5 ms
        // edge is 220 samples. This bound also keeps s.size() - edge below from wrapping round.
        ASSERT_GT(s.size(), 10 * edge);
        int whole = peak(0, s.size());
        // The edge limits are a hundredth of this peak in whole numbers. A peak above 3276 keeps
        // that limit at 32 or more; with a limit of 0 even full silence would fail.
        EXPECT_GT(whole, 32767 / 10) << "the tune is nearly silent";
        EXPECT_LT(peak(0, edge), whole / 100) << "loud at the start: the loop would click";
        EXPECT_LT(peak(s.size() - edge, s.size()), whole / 100)
            << "loud at the end: the loop would click";
    }
}
