// A fresh run for the cross-promotion screens: the spine's fixture (search
// paths, run state reset, a stand-in host recording every call) plus ways
// to find what the player sees and to write pictures a host may download.
#pragma once

#include "tests/app/SpineFixture.h"

#include "engine/Button.h"
#include "engine/Scene.h"

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class PromoTest : public SpineTest {
protected:
    // The screen layer of the running scene (the first child), or nullptr.
    template <class T> T* screenLayer() const
    {
        eng::Node* root = const_cast<PromoTest*>(this)->runner().root();
        if (!root || root->getChildren().empty()) return nullptr;
        return dynamic_cast<T*>(root->getChildren().front().get());
    }
    // The type name of what runs: the screen layer's, or the transition's.
    std::string screen() const
    {
        eng::Scene* scene = const_cast<PromoTest*>(this)->director().getRunningScene();
        if (!scene) return "";
        if (std::string(scene->typeName()) != "Scene") return scene->typeName();
        if (scene->getChildren().empty()) return "(empty)";
        return scene->getChildren().front()->typeName();
    }
    void tapNode(const eng::Node* node) { runner().tap(eng::HeadlessRunner::worldCenter(node)); }

    // The integer arguments of every call to a host method.
    std::vector<std::vector<std::string>> argsOf(const std::string& method) const
    {
        std::vector<std::vector<std::string>> out;
        for (const auto& c : callsTo(method))
            out.push_back(c.args);
        return out;
    }

    // A PNG whose structure is sound (good chunks and CRCs) but whose header
    // claims w x h pixels; its data is one stored block of a few bytes.
    static void writeClaimingPng(const std::string& path, uint32_t w, uint32_t h)
    {
        std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
        std::vector<uint8_t> ihdr;
        put32(ihdr, w);
        put32(ihdr, h);
        ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
        chunk(png, "IHDR", ihdr);
        chunk(png, "IDAT", {0x78, 0x01, 0x01, 0x01, 0x00, 0xfe, 0xff, 0x00, 0x00, 0x00, 0x01});
        chunk(png, "IEND", {});
        writeBytes(path, png);
    }
    static void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

private:
    static void put32(std::vector<uint8_t>& out, uint32_t v)
    {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<uint8_t>(v >> s));
    }
    static void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
    {
        put32(out, static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> body(type, type + 4);
        body.insert(body.end(), data.begin(), data.end());
        out.insert(out.end(), body.begin(), body.end());
        uint32_t c = 0xffffffffu;
        for (uint8_t b : body) {
            c ^= b;
            for (int k = 0; k < 8; ++k)
                c = (c >> 1) ^ (0xedb88320u & (0u - (c & 1)));
        }
        put32(out, c ^ 0xffffffffu);
    }
};
