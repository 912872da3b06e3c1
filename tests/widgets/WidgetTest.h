// Shared set-up of the widget tests: a fresh headless world per test with
// a running scene, a folder of generated pictures on the search path, a
// renderer that records what widgets draw, and a log catcher.
#pragma once

#include "engine/Log.h"
#include "engine/Renderer.h"
#include "engine/Scene.h"
#include "engine/headless/HeadlessRunner.h"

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

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The running scene, to add widgets to.
    eng::Scene* scene() const { return scene_.get(); }
    eng::HeadlessRunner& runner() { return *runner_; }
    // A generated picture of w x h in the test's folder; returns its name.
    std::string picture(const std::string& name, int w, int h);
    // Lines logged at warning level or above since the test began.
    const std::vector<std::string>& logged() const { return logged_; }
    void clearLog() { logged_.clear(); }
    // Draws a node and its subtree into a recording renderer.
    static std::vector<DrawCall> drawn(eng::Node* node);

    std::string dir_;

private:
    std::unique_ptr<eng::HeadlessRunner> runner_;
    eng::RefPtr<eng::Scene> scene_;
    std::vector<std::string> logged_;
};

// The corpus of real BMFont files.
std::string corpus(const std::string& relative);

} // namespace widgets_test
