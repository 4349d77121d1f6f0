/*
 * Checks take_screenshot from end to end by running it in zsw-invoke against an Xvfb server of a
 * known size. The test then decodes the single JSON string it prints from Base64, loads it as a
 * PNG and compares the size and every pixel with the expected solid colour. ServiceProcess keeps
 * each Xvfb running for one loop pass, and run_program collects the child's output.
 */
#include "host/local/screenshot.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include "host/core/json.h"
#include "host/local/testing/process.h"

namespace zsw::local {
namespace {

struct Rgb {
  int r, g, b;
};

// Every pixel of the image, or the first one that differs.
::testing::AssertionResult all_pixels(GdkPixbuf* image, Rgb want) {
  // A pixel's bytes begin at y times the row stride plus x times the channel count. Rows can be
  // padded, so the stride is read from the image and not computed from the width.
  const int channels = gdk_pixbuf_get_n_channels(image);
  const int stride = gdk_pixbuf_get_rowstride(image);
  const guchar* pixels = gdk_pixbuf_read_pixels(image);
  for (int y = 0; y < gdk_pixbuf_get_height(image); ++y) {
    for (int x = 0; x < gdk_pixbuf_get_width(image); ++x) {
      const guchar* p = pixels + y * stride + x * channels;
      if (p[0] != want.r || p[1] != want.g || p[2] != want.b) {
        // Reports the first mismatch as its coordinates and its RGB bytes, then stops scanning.
        return ::testing::AssertionFailure() << "pixel " << x << "," << y << " is " << int(p[0]) << ","
                                             << int(p[1]) << "," << int(p[2]);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// Each case runs the command in zsw-invoke against an X server of its own,
// so no other test's windows can be in the picture.
TEST(TakeScreenshot, IsThePngOfTheWholeScreenInOneBase64Line) {
  struct Case {
    const char* root_option;
    int width, height;
    Rgb colour;
  };
  // Each case pairs an Xvfb root option with the size and the single colour the whole screenshot
  // must have.
  const Case cases[] = {{"-br", 320, 200, {0, 0, 0}}, {"-wr", 256, 144, {255, 255, 255}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.root_option);
    // Builds Xvfb's screen geometry, for example "320x200x24" for the first case.
    std::string screen = std::to_string(c.width) + "x" + std::to_string(c.height) + "x24";
    // With -displayfd 1, Xvfb prints its display number on standard output, and ServiceProcess
    // keeps that as its first line.
    zsw::testing::ServiceProcess xvfb({"Xvfb", "-displayfd", "1", "-screen", "0", screen, "-nolisten", "tcp", c.root_option});
    ASSERT_TRUE(xvfb.running());
    // DISPLAY becomes ":" plus that number, and WAYLAND_DISPLAY is removed from the child's
    // environment.
    auto run = zsw::testing::run_program({ZSW_BINARY_DIR "/zsw-invoke", "take_screenshot"},
                                         {{"DISPLAY", ":" + xvfb.first_line()}, {"WAYLAND_DISPLAY", std::nullopt}, {"NO_AT_BRIDGE", "1"}});
    ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
    // The command's output must end with a newline, and Json::parse then reads the text before it.
    ASSERT_TRUE(run.out.ends_with("\n"));
    Json answer = Json::parse(run.out);
    ASSERT_TRUE(answer.is_string());
    const std::string text = answer.get<std::string>();
    EXPECT_EQ(text.find_first_of(" \r\n\t"), std::string::npos) << "the Base64 text is one line";

    gsize size = 0;
    std::unique_ptr<guchar, decltype(&g_free)> png(g_base64_decode(text.c_str(), &size), g_free);
    // At least eight decoded bytes are required, so the signature comparison below reads only
    // inside the buffer.
    ASSERT_GT(size, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(png.get()), 8), "\x89PNG\r\n\x1a\n");
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    ASSERT_TRUE(gdk_pixbuf_loader_write(loader, png.get(), size, nullptr));
    ASSERT_TRUE(gdk_pixbuf_loader_close(loader, nullptr));
    // The loader owns the pixbuf, so only the loader is unreferenced at the end.
    GdkPixbuf* image = gdk_pixbuf_loader_get_pixbuf(loader);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(gdk_pixbuf_get_width(image), c.width);
    EXPECT_EQ(gdk_pixbuf_get_height(image), c.height);
    EXPECT_TRUE(all_pixels(image, c.colour));
    g_object_unref(loader);
  }
}

}  // namespace
}  // namespace zsw::local
