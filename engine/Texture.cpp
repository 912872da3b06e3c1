// Picture sizes from the files' headers, the whole-file check, and the
// texture cache.
//
// A picture's size comes from its first bytes: a PNG's signature and its
// header chunk (well formed, its CRC right), a JPEG's first frame header.
// That is all a texture needs, and every world reads it for every picture.
// Where a picture is decoded, the whole PNG is checked chunk by chunk
// first (every chunk's CRC, the palette where needed, at least one IDAT,
// IEND last), so that a damaged file is refused with one log line instead
// of failing inside a decoder.
#include "engine/Texture.h"

#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/World.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <vector>

namespace eng {
namespace {

constexpr const char* kTag = "TextureCache";

// A picture file read from its start through a small buffer: the header of
// a PNG is its first 33 bytes, and a stream's set-up would cost more than
// reading them. Long reads (a chunk's data) go straight to the caller.
class FileReader {
public:
    explicit FileReader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
    }
    ~FileReader()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;

    bool isOpen() const { return fd_ >= 0; }

    // The first two bytes, left to be read again; 0 for any missing.
    std::array<unsigned char, 2> peekTwo()
    {
        while (len_ - pos_ < 2 && fill()) {
        }
        std::array<unsigned char, 2> two{};
        for (size_t i = 0; i < 2 && pos_ + i < len_; ++i)
            two[i] = buf_[pos_ + i];
        return two;
    }

    // Exactly `n` bytes, or false at the end of the file or an error.
    bool read(void* out, size_t n)
    {
        auto* dst = static_cast<unsigned char*>(out);
        const size_t buffered = std::min(n, len_ - pos_);
        std::memcpy(dst, buf_ + pos_, buffered);
        pos_ += buffered;
        dst += buffered;
        n -= buffered;
        while (n >= sizeof buf_) {
            const ssize_t got = readSome(dst, n);
            if (got <= 0) return false;
            dst += got;
            n -= static_cast<size_t>(got);
        }
        while (n > 0) {
            if (pos_ == len_ && !fill()) return false;
            const size_t take = std::min(n, len_ - pos_);
            std::memcpy(dst, buf_ + pos_, take);
            pos_ += take;
            dst += take;
            n -= take;
        }
        return true;
    }

    int byte()
    {
        if (pos_ == len_ && !fill()) return -1;
        return buf_[pos_++];
    }

    // Moves `n` bytes on; what lies beyond the end fails at the next read.
    bool skip(size_t n)
    {
        const size_t buffered = len_ - pos_;
        if (n <= buffered) {
            pos_ += n;
            return true;
        }
        const off_t ahead = static_cast<off_t>(n - buffered);
        pos_ = len_ = 0;
        return ::lseek(fd_, ahead, SEEK_CUR) != static_cast<off_t>(-1);
    }

private:
    ssize_t readSome(unsigned char* dst, size_t n)
    {
        for (;;) {
            const ssize_t got = ::read(fd_, dst, n);
            if (got >= 0 || errno != EINTR) return got;
        }
    }
    // Appends what the file gives to the buffer; false at its end.
    bool fill()
    {
        if (pos_ == len_) pos_ = len_ = 0;
        if (len_ == sizeof buf_) return false;
        const ssize_t got = readSome(buf_ + len_, sizeof buf_ - len_);
        if (got <= 0) return false;
        len_ += static_cast<size_t>(got);
        return true;
    }

    int fd_;
    unsigned char buf_[512];
    size_t pos_ = 0, len_ = 0;
};

uint32_t crcTableEntry(uint32_t n)
{
    uint32_t c = n;
    for (int k = 0; k < 8; ++k)
        c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
    return c;
}

const std::array<uint32_t, 256>& crcTable()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n)
            t[n] = crcTableEntry(n);
        return t;
    }();
    return table;
}

// Running CRC-32 as PNG uses it: start at ~0, finish with ~.
uint32_t crcUpdate(uint32_t crc, const unsigned char* data, size_t n)
{
    const auto& table = crcTable();
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xff] ^ (crc >> 8);
    return crc;
}

uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

bool validDepthForColour(int colour, int depth)
{
    switch (colour) {
    case 0:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
        return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
        return depth == 8 || depth == 16;
    default:
        return false;
    }
}

bool isChunkLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Reads one chunk's data, checking its CRC; keeps the first `keep` bytes.
bool readChunkData(FileReader& in, const unsigned char type[4], uint32_t length,
                   std::vector<unsigned char>& kept, size_t keep)
{
    uint32_t crc = crcUpdate(0xffffffffu, type, 4);
    kept.clear();
    unsigned char buf[65536];
    for (uint32_t left = length; left > 0;) {
        size_t n = left < sizeof buf ? left : sizeof buf;
        if (!in.read(buf, n)) return false;
        crc = crcUpdate(crc, buf, n);
        for (size_t i = 0; i < n && kept.size() < keep; ++i)
            kept.push_back(buf[i]);
        left -= static_cast<uint32_t>(n);
    }
    unsigned char stored[4];
    if (!in.read(stored, 4)) return false;
    return be32(stored) == (crc ^ 0xffffffffu);
}

bool readPngSignature(FileReader& in)
{
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char signature[8];
    if (!in.read(signature, 8)) return false;
    return std::equal(signature, signature + 8, kSignature);
}

// The 13 bytes of a header chunk: a size within the bounds and a valid
// depth and colour type.
bool readPngHeaderFields(const unsigned char* data, uint32_t& w, uint32_t& h, int& colour)
{
    w = be32(data);
    h = be32(data + 4);
    colour = data[9];
    if (!isSaneImageSize(w, h)) return false;
    if (!validDepthForColour(colour, data[8])) return false;
    return data[10] == 0 && data[11] == 0 && data[12] <= 1;
}

// The size from the signature and the header chunk alone.
bool readPngHeader(FileReader& in, int& width, int& height)
{
    if (!readPngSignature(in)) return false;
    unsigned char header[8];
    if (!in.read(header, 8)) return false;
    if (be32(header) != 13 || !std::equal(header + 4, header + 8, "IHDR")) return false;
    std::vector<unsigned char> data;
    if (!readChunkData(in, header + 4, 13, data, 13)) return false;
    uint32_t w = 0, h = 0;
    int colour = 0;
    if (!readPngHeaderFields(data.data(), w, h, colour)) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Every chunk of the file, as a decoder will read it.
bool checkPngFile(FileReader& in)
{
    if (!readPngSignature(in)) return false;

    std::vector<unsigned char> data;
    bool first = true, sawPalette = false, sawData = false, dataEnded = false;
    int colour = 0;
    uint32_t w = 0, h = 0;
    for (;;) {
        unsigned char header[8];
        if (!in.read(header, 8)) return false; // ended before IEND
        uint32_t length = be32(header);
        const unsigned char* type = header + 4;
        std::string name(reinterpret_cast<const char*>(type), 4);
        if (length > 0x7fffffffu) return false;
        for (int i = 0; i < 4; ++i)
            if (!isChunkLetter(type[i])) return false;
        if (first != (name == "IHDR")) return false; // IHDR first, and only there
        if (!readChunkData(in, type, length, data, 13)) return false;

        if (name == "IHDR") {
            if (length != 13 || !readPngHeaderFields(data.data(), w, h, colour)) return false;
            first = false;
        } else if (name == "PLTE") {
            if (sawData || sawPalette || length == 0 || length % 3 != 0 || length > 768)
                return false;
            if (colour == 0 || colour == 4) return false; // grey images have no palette
            sawPalette = true;
        } else if (name == "IDAT") {
            if (dataEnded) return false; // IDAT chunks must follow each other
            sawData = true;
        } else if (name == "IEND") {
            if (length != 0 || !sawData) return false;
            return colour != 3 || sawPalette;
        } else if (!(type[0] & 0x20)) {
            return false; // an unknown critical chunk: the picture cannot be shown
        }
        if (sawData && name != "IDAT") dataEnded = true;
    }
}

bool readJpegSize(FileReader& in, int& width, int& height)
{
    auto byte = [&in]() -> int { return in.byte(); };
    if (byte() != 0xff || byte() != 0xd8) return false;
    for (;;) {
        int marker = byte();
        if (marker != 0xff) return false;
        while (marker == 0xff)
            marker = byte(); // fill bytes
        if (marker < 0) return false;
        if (marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7)) continue;   // no length
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda) return false; // no frame header
        int hi = byte(), lo = byte();
        if (hi < 0 || lo < 0) return false;
        int length = (hi << 8) | lo;
        if (length < 2) return false;
        // Start-of-frame markers, all but the DHT, JPG and DAC markers among C0..CF.
        bool frame =
            marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
        if (frame) {
            if (length < 8) return false;
            int precision = byte();
            int h1 = byte(), h0 = byte(), w1 = byte(), w0 = byte();
            if (precision < 0 || h0 < 0 || w0 < 0) return false;
            int h = (h1 << 8) | h0, w = (w1 << 8) | w0;
            if (w == 0 || h == 0) return false; // height from a later DNL: not supported
            width = w;
            height = h;
            return true;
        }
        if (!in.skip(static_cast<size_t>(length - 2))) return false;
    }
}

} // namespace

namespace {

// Sizes of picture files that have not changed for a while, by path. Every
// world's texture cache asks for the same pictures again, and reading a
// whole PNG to check its chunks is the costly part of that. A file is
// remembered only once its last change lies kStableSeconds back, so a later
// rewrite always gives it a newer time stamp than the one remembered,
// whatever the granularity of the file system's clock.
struct KnownImage {
    dev_t device = 0;
    ino_t inode = 0;
    off_t bytes = 0;
    timespec modified{}, changed{};
    bool ok = false;
    int width = 0, height = 0;
};

constexpr time_t kStableSeconds = 2;

bool sameStamp(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool sameFile(const KnownImage& k, const struct stat& st)
{
    return k.device == st.st_dev && k.inode == st.st_ino && k.bytes == st.st_size &&
           sameStamp(k.modified, st.st_mtim) && sameStamp(k.changed, st.st_ctim);
}

std::mutex& knownImagesLock()
{
    static std::mutex lock;
    return lock;
}

std::map<std::string, KnownImage>& knownImages()
{
    static std::map<std::string, KnownImage> known;
    return known;
}

bool readImageSizeFromFile(const std::string& path, int& width, int& height);

} // namespace

bool readImageSize(const std::string& path, int& width, int& height)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    {
        std::lock_guard<std::mutex> guard(knownImagesLock());
        auto it = knownImages().find(path);
        if (it != knownImages().end() && sameFile(it->second, st)) {
            if (!it->second.ok) return false;
            width = it->second.width;
            height = it->second.height;
            return true;
        }
    }
    int w = 0, h = 0;
    const bool ok = readImageSizeFromFile(path, w, h);
    const time_t lastChange = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    if (std::time(nullptr) - lastChange > kStableSeconds) {
        std::lock_guard<std::mutex> guard(knownImagesLock());
        knownImages()[path] = {st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, ok, w, h};
    }
    if (!ok) return false;
    width = w;
    height = h;
    return true;
}

namespace {

enum class ImageKind { None, Png, Jpeg };

// Tells an opened file's kind from its first two bytes, leaving the reader
// at the start.
ImageKind kindOf(FileReader& in)
{
    if (!in.isOpen()) return ImageKind::None;
    const std::array<unsigned char, 2> magic = in.peekTwo();
    if (magic[0] == 0x89 && magic[1] == 'P') return ImageKind::Png;
    if (magic[0] == 0xff && magic[1] == 0xd8) return ImageKind::Jpeg;
    return ImageKind::None;
}

bool readImageSizeFromFile(const std::string& path, int& width, int& height)
{
    FileReader in(path);
    const ImageKind kind = kindOf(in);
    int w = 0, h = 0;
    const bool ok = (kind == ImageKind::Png && readPngHeader(in, w, h)) ||
                    (kind == ImageKind::Jpeg && readJpegSize(in, w, h));
    if (!ok || !isSaneImageSize(w, h)) return false;
    width = w;
    height = h;
    return true;
}

} // namespace

bool checkImageFile(const std::string& path)
{
    FileReader in(path);
    const ImageKind kind = kindOf(in);
    int w = 0, h = 0;
    return (kind == ImageKind::Png && checkPngFile(in)) ||
           (kind == ImageKind::Jpeg && readJpegSize(in, w, h) && isSaneImageSize(w, h));
}

TextureCache* TextureCache::getInstance()
{
    World* world = World::current();
    return world ? &world->textures() : nullptr;
}

RefPtr<Texture> TextureCache::addImage(const std::string& name)
{
    if (recent_[0] && name == recent_[0]->name_) return RefPtr<Texture>(recent_[0]);
    if (recent_[1] && name == recent_[1]->name_) {
        std::swap(recent_[0], recent_[1]);
        return RefPtr<Texture>(recent_[0]);
    }
    FileUtils* files = FileUtils::getInstance();
    auto resolve = [files](const std::string& n) {
        return files ? files->fullPathForFilename(n) : std::string();
    };

    auto it = textures_.find(name);
    if (it != textures_.end()) {
        // A picture that was missing may have arrived since (downloaded by
        // the host): look again, quietly, and load it if it is there now.
        const Texture& cached = *it->second;
        if (!cached.isEmpty() || !cached.path_.empty()) return remember(it->second);
        if (resolve(name).empty()) return it->second;
    }

    RefPtr<Texture> texture = makeRef<Texture>();
    texture->name_ = name;
    texture->path_ = resolve(name);
    int w = 0, h = 0;
    if (texture->path_.empty())
        ENG_LOGW(kTag, "picture %s not found", name.c_str());
    else if (!readImageSize(texture->path_, w, h))
        ENG_LOGW(kTag, "picture %s (%s) is not a readable PNG or JPEG", name.c_str(),
                 texture->path_.c_str());
    else
        texture->size_ = Size(static_cast<float>(w), static_cast<float>(h));
    if (it != textures_.end())
        it->second = texture;
    else
        textures_.emplace(name, texture);
    if (texture->path_.empty()) return texture; // looked for again next time
    return remember(texture);
}

const RefPtr<Texture>& TextureCache::remember(const RefPtr<Texture>& texture)
{
    recent_[1] = recent_[0];
    recent_[0] = texture.get();
    return texture;
}

void TextureCache::removeUnusedTextures()
{
    forgetRecent();
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second->referenceCount() == 1)
            it = textures_.erase(it);
        else
            ++it;
    }
}

void TextureCache::removeAllTextures()
{
    forgetRecent();
    textures_.clear();
}

} // namespace eng
