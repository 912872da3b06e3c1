// Pictures and their cache. A texture knows its file and its pixel size,
// read from the real file; decoding the pixels is the drawing backend's
// business. A missing or corrupt file, or one claiming more than
// kMaxImageSide pixels on a side or kMaxImagePixels in all, gives an empty
// texture (size 0) and one log line.
#pragma once

#include "engine/Ref.h"
#include "engine/Types.h"

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace eng {

class Texture : public Ref {
public:
    const std::string& getName() const { return name_; } // as asked for ("ball1.png")
    const std::string& getPath() const { return path_; } // full path, "" when missing
    Size getContentSize() const { return size_; }
    bool isEmpty() const { return size_.width <= 0 || size_.height <= 0; }
    // Backend data (for example a GPU texture), owned by the backend.
    void* backendHandle = nullptr;

private:
    friend class TextureCache;
    std::string name_, path_;
    Size size_;
};

// The largest side a picture may declare, and the most pixels: beyond
// either a header is taken for a damaged or hostile one (no picture of the
// game comes near them). The pixel bound keeps a decoder from allocating
// more than 64 MiB for one picture before it finds out the file is short.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 4096LL * 4096;
// True for a size within both bounds.
constexpr bool isSaneImageSize(long long width, long long height)
{
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

// Reads width and height from a PNG's signature and header chunk (its CRC
// checked) or a JPEG's first frame header; false for anything else, a
// broken header and any size beyond the bounds above. The rest of the
// file is not read.
bool readImageSize(const std::string& path, int& width, int& height);
// Reads the whole file: true for a PNG whose every chunk is sound and in
// its place (each CRC, the palette, the data, the end) or a JPEG with a
// frame header, neither beyond the bounds above. What a decoder is given
// only after this.
bool checkImageFile(const std::string& path);

class TextureCache {
public:
    static TextureCache* getInstance(); // the current world's
    // Loads (once) or returns the cached texture; never null (empty on
    // failure, logged once). A name that was found nowhere is looked up
    // again, quietly, on the next call: the host may download it meanwhile.
    RefPtr<Texture> addImage(const std::string& name);
    // Drops textures that only the cache still holds.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t size() const { return textures_.size(); }

private:
    // Looked up by the name as given, without copying it into a key.
    struct NameHash {
        using is_transparent = void;
        size_t operator()(std::string_view name) const
        {
            return std::hash<std::string_view>{}(name);
        }
    };
    std::unordered_map<std::string, RefPtr<Texture>, NameHash, std::equal_to<>> textures_;
    // The last two pictures found, by name, the latest first: effects make
    // several sprites of one picture in a row, and every bitmap label asks
    // for its font's page between them. Never an empty picture that is
    // looked for again; forgotten whenever a texture leaves the cache.
    std::array<Texture*, 2> recent_{}; // held by textures_, compared by their names
    const RefPtr<Texture>& remember(const RefPtr<Texture>& texture);
    void forgetRecent() { recent_.fill(nullptr); }
};

} // namespace eng
