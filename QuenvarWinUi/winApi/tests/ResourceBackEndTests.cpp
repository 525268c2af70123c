/*
 * Tests how images, fonts, cursors and clipboard content become Win32 objects, and when those
 * objects are released. The bitmap tests need no fixture: they build a one-colour image, convert
 * it and read single bytes back from the bitmap's memory. The others get their resources from the
 * managers of the running system. To prove a release, they keep the old GDI handle and ask
 * GetObjectType about it, which answers 0 once the object is gone.
 */
#include "WinApiTestFixture.h"

#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/ImageManager.h>
#include <QuenvarWinUi/winApi/BitmapConversion.h>
#include <QuenvarWinUi/winApi/WinApiCursor.h>
#include <QuenvarWinUi/winApi/WinApiFont.h>
#include <QuenvarWinUi/winApi/WinApiImage.h>

#include <cstring>

using namespace qvWinUi;
using namespace qvWinUi::winApi;
using namespace qvWinApiTests;

namespace
{
    // Fills the image by repeating one pixel. The number of bytes in pixel sets the pixel size, so
    // it must agree with format: three for RGB8, four for RGBA8. A 3 by 2 RGB8 image takes 18
    // bytes.
    qvImages::Image solidImage(qvImages::PIXEL_FORMAT format, unsigned int width, unsigned int height,
                               std::initializer_list<unsigned char> pixel)
    {
        const size_t pixelSize = pixel.size();
        qvMemory::Buffer data(pixelSize * width * height);
        for (size_t i = 0; i < size_t(width) * height; ++i)
            std::memcpy(data.getData() + i * pixelSize, pixel.begin(), pixelSize);
        return qvImages::Image(std::move(data), width, height, 1, format, 0, 0, 0);
    }

    // The result points into the bitmap's own memory, so it may be read just until the bitmap is
    // deleted. The pixel pointer is filled in only if the bitmap is a DIB section.
    DIBSECTION sectionOf(HBITMAP bitmap)
    {
        DIBSECTION section = {};
        GetObjectA(bitmap, sizeof(section), &section);
        return section;
    }

    // Steps over whole rows by their padded width, then over pixels. In a 24-bit bitmap with 12
    // byte rows, pixel 2, 1 starts at 12 + 6 = 18.
    const unsigned char* pixelOf(const DIBSECTION& section, int x, int y)
    {
        return static_cast<const unsigned char*>(section.dsBm.bmBits) + y * section.dsBm.bmWidthBytes +
               x * (section.dsBm.bmBitsPixel / 8);
    }

    // Logs the image's notifications in order. It must outlive the image it is registered with, as
    // the image still calls it while being destroyed.
    class Listener : public WinApiImageLoadListener
    {
    public:
        void onImageLoaded(WinApiImage*) override { events.push_back("loaded"); }
        void onImageUnloaded(WinApiImage*) override { events.push_back("unloaded"); }
        void onImageDestroyed(WinApiImage* image) override
        {
            events.push_back("destroyed");
            // Clears watched only when the destroyed image is the one being watched, so a null
            // there proves that the right pointer was passed.
            watched = image == watched ? nullptr : watched;
        }
        std::vector<std::string> events;
        WinApiImage* watched = nullptr;
    };

    using ResourceTest = WinApiTest;
}

TEST(BitmapConversion, RgbRowsArePaddedToFourBytes)
{
    const qvImages::Image image = solidImage(qvImages::RGB8, 3, 2, {10, 20, 30});
    HBITMAP bitmap = createBitmapFromImage(image);
    ASSERT_NE(nullptr, bitmap);
    const DIBSECTION section = sectionOf(bitmap);
    // Three pixels of 3 bytes make 9, rounded up to the next multiple of four, 12.
    EXPECT_EQ(12, section.dsBm.bmWidthBytes);
    EXPECT_EQ(24, section.dsBm.bmBitsPixel);
    const unsigned char* pixel = pixelOf(section, 2, 1);
    // The source is stored as red, green, blue, and the bitmap holds blue first, so the bytes come
    // back reversed.
    EXPECT_EQ(30, pixel[0]);
    EXPECT_EQ(20, pixel[1]);
    EXPECT_EQ(10, pixel[2]);
    DeleteObject(bitmap);
}

TEST(BitmapConversion, AlphaPremultipliesColourAndKeepsAlpha)
{
    struct Case
    {
        qvImages::PIXEL_FORMAT format;
        std::initializer_list<unsigned char> source;
        unsigned char blue, green, red, alpha;
    };
    // Each colour is scaled by alpha / 255, so 255 at alpha 128 becomes 128. Alpha 255 changes
    // nothing and alpha 0 clears the colour. The first two cases use the same bytes, and only the
    // format decides whether the first one is red or blue.
    const Case cases[] = {
        {qvImages::RGBA8, {255, 0, 0, 128}, 0, 0, 128, 128},
        {qvImages::BGRA8, {255, 0, 0, 128}, 128, 0, 0, 128},
        {qvImages::RGBA8, {200, 100, 50, 255}, 50, 100, 200, 255},
        {qvImages::RGBA8, {200, 100, 50, 0}, 0, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        HBITMAP bitmap = createBitmapFromImage(solidImage(c.format, 2, 2, c.source));
        ASSERT_NE(nullptr, bitmap);
        const DIBSECTION section = sectionOf(bitmap);
        EXPECT_EQ(32, section.dsBm.bmBitsPixel);
        const unsigned char* pixel = pixelOf(section, 1, 1);
        EXPECT_EQ(c.blue, pixel[0]);
        EXPECT_EQ(c.green, pixel[1]);
        EXPECT_EQ(c.red, pixel[2]);
        EXPECT_EQ(c.alpha, pixel[3]);
        DeleteObject(bitmap);
    }
    EXPECT_EQ(nullptr, createBitmapFromImage(qvImages::Image()));
}

TEST_F(ResourceTest, FontLoadReleasesThePreviousFont)
{
    auto* font = dynamic_cast<WinApiFont*>(system->getFontManager()->createOrRetrieve("face"));
    ASSERT_NE(nullptr, font);
    // The face name field of LOGFONTA has 32 characters including the terminator, so the name must
    // be cut to 31, which here ends after "longer".
    font->setFaceName("A face name that is much longer than thirty-one characters");
    font->setSize(20);
    ASSERT_TRUE(font->load());
    HFONT first = font->getFontHandle();
    LOGFONTA described = {};
    GetObjectA(first, sizeof(described), &described);
    EXPECT_EQ(20, described.lfHeight);
    EXPECT_EQ(std::string("A face name that is much longer"), std::string(described.lfFaceName));
    EXPECT_EQ(31u, std::strlen(described.lfFaceName));

    ASSERT_TRUE(font->load());
    // The second load has made a new font, and the handle of the first must no longer name an
    // object.
    EXPECT_EQ(0u, GetObjectType(first));
    // Each round checks the handle that was just replaced, so a reload that kept its old font
    // would fail in that very round.
    for (int i = 0; i < 100; ++i)
    {
        HFONT before = font->getFontHandle();
        font->reload();
        ASSERT_TRUE(font->getReadyForUse());
        ASSERT_EQ(0u, GetObjectType(before)) << i;
    }
    font->unload();
    EXPECT_EQ(nullptr, font->getFontHandle());
    EXPECT_FALSE(font->getReadyForUse());
}

TEST_F(ResourceTest, DefaultFontIsTheSystemMessageFont)
{
    auto* font = dynamic_cast<WinApiFont*>(system->getFontManager()->getDefaultFont());
    ASSERT_NE(nullptr, font);
    // Neither the name nor the size set here may show up after the reload, because the default
    // font takes both from the system metrics.
    font->setFaceName("Ignored");
    font->setSize(99);
    font->reload();
    NONCLIENTMETRICSA metrics = {};
    // The size has to be filled in before the call, since Windows uses it to tell which form of
    // the structure it was given.
    metrics.cbSize = sizeof(metrics);
    SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
    LOGFONTA described = {};
    GetObjectA(font->getFontHandle(), sizeof(described), &described);
    EXPECT_EQ(metrics.lfMessageFont.lfHeight, described.lfHeight);
    EXPECT_STREQ(metrics.lfMessageFont.lfFaceName, described.lfFaceName);
}

TEST_F(ResourceTest, ClipboardTextRoundTripsAsPlainText)
{
    system->getClipboard()->setText("clipboard text");
    // This also shows that setText has closed the clipboard again, as opening it would fail while
    // another window held it.
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE data = GetClipboardData(CF_TEXT);
    ASSERT_NE(nullptr, data);
    EXPECT_STREQ("clipboard text", static_cast<const char*>(GlobalLock(data)));
    // The memory belongs to the clipboard, so it is unlocked but not freed.
    GlobalUnlock(data);
    CloseClipboard();

    system->getClipboard()->setText("");
    // Setting an empty text must leave no text on the clipboard, not even an empty one.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
}

TEST_F(ResourceTest, ClipboardTakesALoadedImage)
{
    Image* image = system->getImageManager()->createOrRetrieve("copied");
    image->setFromImageForward(solidImage(qvImages::RGB8, 4, 3, {1, 2, 3}));
    system->getClipboard()->setImage(image);
    // Pixels alone are not enough: until load has run there is no bitmap to hand over. The same
    // call works after loading.
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_BITMAP));
    ASSERT_TRUE(image->load());
    system->getClipboard()->setImage(image);
    EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
}

TEST_F(ResourceTest, ImageLoadsOnceAndTellsItsListenersUntilItIsDestroyed)
{
    auto* image = dynamic_cast<WinApiImage*>(system->getImageManager()->createOrRetrieve("listened"));
    ASSERT_NE(nullptr, image);
    Listener listener;
    listener.watched = image;
    image->addListener(&listener);
    // Without pixels the load fails and must not notify the listener. The log checked at the end
    // starts with the successful load.
    EXPECT_FALSE(image->load());
    EXPECT_EQ(0u, image->getWidth());
    image->setFromImageForward(solidImage(qvImages::RGBA8, 5, 7, {1, 2, 3, 4}));
    ASSERT_TRUE(image->load());
    HBITMAP first = image->getBitmap();
    // Loading again returns false and keeps the existing bitmap, so handles already given out stay
    // valid.
    EXPECT_FALSE(image->load());
    EXPECT_EQ(first, image->getBitmap());
    EXPECT_EQ(5u, image->getWidth());
    EXPECT_EQ(7u, image->getHeight());
    EXPECT_TRUE(image->getHasAlpha());
    image->unload();
    EXPECT_EQ(0u, GetObjectType(first));
    system->getImageManager()->erase("listened");
    EXPECT_EQ(nullptr, listener.watched);
    // The first "unloaded" comes from the explicit unload, the second from erasing the image,
    // which unloads once more before it reports the destruction.
    const std::vector<std::string> expected = {"loaded", "unloaded", "unloaded", "destroyed"};
    EXPECT_EQ(expected, listener.events);
}

TEST_F(ResourceTest, CursorsLogWhatTheyCannotLoad)
{
    auto* custom = dynamic_cast<WinApiCursor*>(system->getCursorManager()->createOrRetrieve("custom"));
    ASSERT_NE(nullptr, custom);
    EXPECT_FALSE(custom->load());
    EXPECT_EQ(nullptr, custom->getCursorHandle());
    EXPECT_TRUE(logged("Loading non system cursor which is not supported yet (custom). Aborting.", "WinApiCursor"));

    auto* missing = dynamic_cast<WinApiCursor*>(system->getCursorManager()->createOrRetrieve("missing"));
    missing->setSystemCursor(MAKEINTRESOURCEA(1));
    EXPECT_FALSE(missing->load());
    ASSERT_FALSE(logger.entries.empty());
    const std::string last = logger.entries.back().message;
    const std::string prefix = "Failed to load system defined cursor with code '1'. Error code returned by system : ";
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The error code after it may vary, so it is just required to be a number.
    ASSERT_EQ(0u, last.rfind(prefix, 0)) << last;
    const std::string code = last.substr(prefix.size());
    EXPECT_FALSE(code.empty());
    EXPECT_EQ(std::string::npos, code.find_first_not_of("0123456789")) << last;
    EXPECT_EQ("WinApiCursor", logger.entries.back().source);
}

TEST_F(ResourceTest, CursorActivationRestoresThePreviousCursor)
{
    auto* text = dynamic_cast<WinApiCursor*>(system->getCursorManager()->get("_TEXT_INPUT_CURSOR_WINAPI"));
    ASSERT_NE(nullptr, text);
    HCURSOR arrow = LoadCursorA(nullptr, MAKEINTRESOURCEA(32512));
    SetCursor(arrow);
    // Activation has to remember the cursor that is current at this moment, since that is what
    // deactivation puts back.
    text->activate();
    EXPECT_EQ(text->getCursorHandle(), GetCursor());
    text->deactivate();
    EXPECT_EQ(arrow, GetCursor());
}
