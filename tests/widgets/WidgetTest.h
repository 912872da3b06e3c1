// Shared set-up of the widget tests: the fresh world of every test with a
// running scene, a folder of generated pictures on the search path, and a
// renderer that records what widgets draw.
#pragma once

#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "tests/support/WorldTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace widgets_test {

// Writes a valid w x h RGBA PNG (uncompressed deflate) to `path`.
void writePng(const std::string& path, int w, int h);

// What a widget asked the backend to draw.
struct DrawCall {
    enum Kind { Texture, Fill, Text, PushClip, PopClip } kind;
    std::string name; // texture name or text
    eng::Rect src, dst;
    eng::Affine world;
    eng::Color4B tint;
    eng::TextStyle style;
};

class RecordingRenderer : public eng::Renderer {
public:
    void drawTexture(const eng::Texture& tex, const eng::Rect& src, const eng::Rect& dst,
                     const eng::Affine& world, eng::Color4B tint) override;
    void fillRect(const eng::Rect& dst, const eng::Affine& world, eng::Color4B color) override;
    void drawText(const std::string& text, const eng::TextStyle& style, const eng::Rect& box,
                  const eng::Affine& world, uint8_t opacity) override;
    void pushClip(const eng::Rect& box, const eng::Affine& world) override;
    void popClip() override;
    std::vector<DrawCall> calls;
};

class WidgetTest : public WorldTest {
protected:
    void SetUp() override;

    // The running scene, to add widgets to.
    eng::Scene* scene() const { return scene_; }
    // A generated picture of w x h in the test's folder; returns its name.
    std::string picture(const std::string& name, int w, int h);
    // Draws a node and its subtree into a recording renderer.
    static std::vector<DrawCall> drawn(eng::Node* node);

    std::string dir_; // the test's folder, first on the search path

private:
    eng::Scene* scene_ = nullptr;
};

// The corpus of real BMFont files.
std::string corpus(const std::string& relative);

} // namespace widgets_test
