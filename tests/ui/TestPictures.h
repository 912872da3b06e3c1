// Writes plain PNG pictures of a given size into a temporary folder, for
// placement tests that need exact sizes. The pixels are transparent.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

class TestPictures {
public:
    // The process id keeps programs running side by side apart. Within one process the name is the
    // same, so one object at a time should own the folder.
    TestPictures()
        : dir_(std::filesystem::temp_directory_path() /
               ("orblix-pictures-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir_);
    }
    ~TestPictures() { std::filesystem::remove_all(dir_); }
    TestPictures(const TestPictures&) = delete;
    TestPictures& operator=(const TestPictures&) = delete;

    const std::filesystem::path& dir() const { return dir_; }

    // Writes `name` (w x h, RGBA) and returns its full path.
    std::string write(const std::string& name, uint32_t w, uint32_t h) const
    {
        // Each row is a filter byte and 4 bytes per pixel, so a 2 x 3 picture gives 3 * (1 + 8) =
        // 27 bytes.
        std::vector<uint8_t> raw;
        for (uint32_t y = 0; y < h; ++y) {
            raw.push_back(0); // filter: none
            raw.insert(raw.end(), static_cast<size_t>(w) * 4, 0);
        }
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> ihdr;
        put32(ihdr, w);
        put32(ihdr, h);
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0}); // 8-bit RGBA
        chunk(png, "IHDR", ihdr);
        chunk(png, "IDAT", zlibStored(raw));
        chunk(png, "IEND", {});
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<long>(png.size()));
        return path.string();
    }

private:
    static void put32(std::vector<uint8_t>& out, uint32_t v)
    {
        // PNG wants the high byte first: 770 becomes 0, 0, 3, 2.
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    }

    static uint32_t crc32(const uint8_t* p, size_t n)
    {
        uint32_t c = 0xffffffffu;
        for (size_t i = 0; i < n; ++i) {
            c ^= p[i];
            // 0u - (c & 1) is all ones when the low bit is set and zero otherwise, so the
            // polynomial is mixed in without a branch.
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
        }
        return c ^ 0xffffffffu;
    }

    static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
    {
        // The length counts the data alone, while the checksum covers the type as well. IEND,
        // which has no data, still takes 12 bytes.
        put32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        put32(out, crc32(body.data(), body.size()));
    }

    // A zlib stream of stored (uncompressed) deflate blocks.
    static std::vector<uint8_t> zlibStored(const std::vector<uint8_t>& raw)
    {
        std::vector<uint8_t> out = {0x78, 0x01};
        size_t pos = 0;
        // Testing at the end gives empty input its one final block. 70000 bytes become a block of
        // 65535 marked 0 and one of 4465 marked 1.
        do {
            const size_t n = std::min<size_t>(65535, raw.size() - pos);
            const bool last = pos + n == raw.size();
            out.push_back(last ? 1 : 0);
            // A block's length goes low byte first, unlike put32(), and is followed by its
            // complement.
            out.push_back(static_cast<uint8_t>(n));
            out.push_back(static_cast<uint8_t>(n >> 8));
            out.push_back(static_cast<uint8_t>(~n));
            out.push_back(static_cast<uint8_t>(~n >> 8));
            out.insert(out.end(), raw.begin() + static_cast<long>(pos),
                       raw.begin() + static_cast<long>(pos + n));
            pos += n;
        } while (pos < raw.size());
        // Adler-32 over the uncompressed bytes. As they are all zero here, a stays 1 and b ends as
        // the byte count modulo 65521: 27 for 27 bytes.
        uint32_t a = 1, b = 0;
        for (uint8_t v : raw) {
            a = (a + v) % 65521;
            b = (b + a) % 65521;
        }
        put32(out, (b << 16) | a);
        return out;
    }

    std::filesystem::path dir_;
};
