/*
 * Exercises the managers of named resources: fonts, images and cursors, together with the static
 * font and cursor helpers. Resources are created or found by name, can be renamed, erased or
 * reached by index, and are followed here through the pointers the managers return. The image test
 * adds the rule on who owns the pixels, and the cursor test reads the order of activations from
 * the journal. The last test runs without the fixture, to show what the font helper does when
 * there is no system.
 */
#include "UiTestFixture.h"

#include <QuenvarWinUi/CursorManager.h>
#include <QuenvarWinUi/FontManager.h>
#include <QuenvarWinUi/ImageManager.h>

using namespace qvWinUi;

TEST_F(UiTest, FontsAndTheDefaultFont)
{
    FontManager* fonts = system->getFontManager();
    Font* defaultFont = fonts->getDefaultFont();
    ASSERT_NE(nullptr, defaultFont);
    EXPECT_TRUE(defaultFont->getDefault());
    EXPECT_TRUE(defaultFont->getReadyForUse());
    Font* body = fonts->createOrRetrieve("body");
    EXPECT_EQ(10u, body->getSize());
    EXPECT_FALSE(body->getDefault());
    EXPECT_FALSE(body->getReadyForUse());
    EXPECT_TRUE(body->getName() == "body");
    EXPECT_EQ(body, fonts->createOrRetrieve("body"));
    // Asking for "body" twice made one entry, and the default font and "body" do not both count
    // towards the index.
    EXPECT_EQ(nullptr, fonts->getByIndex(1));
}

TEST_F(UiTest, RenameOntoARegisteredNameIsRefused)
{
    FontManager* fonts = system->getFontManager();
    Font* a = fonts->createOrRetrieve("a");
    Font* b = fonts->createOrRetrieve("b");
    // A refused rename changes nothing: both names still lead to their own fonts, and one error is
    // logged.
    fonts->rename("a", "b");
    EXPECT_EQ(a, fonts->get("a"));
    EXPECT_EQ(b, fonts->get("b"));
    ASSERT_EQ(1u, logger.entries.size());
    EXPECT_EQ("Cannot rename 'a' to 'b': that name is already registered.", logger.entries[0].message);
    EXPECT_EQ("FontManager", logger.entries[0].source);
    // With a free name, the registration and the font's own name change together while the object
    // stays the same.
    fonts->rename("a", "c");
    EXPECT_EQ(a, fonts->get("c"));
    EXPECT_EQ(nullptr, fonts->get("a"));
    EXPECT_TRUE(a->getName() == "c");
    // Renaming an unknown name does not create an entry under the new one.
    fonts->rename("nobody", "d");
    EXPECT_EQ(nullptr, fonts->get("d"));

    ImageManager* images = system->getImageManager();
    Image* x = images->createOrRetrieve("x");
    images->createOrRetrieve("y");
    images->rename("x", "y");
    EXPECT_EQ(x, images->get("x"));
    EXPECT_EQ("ImageManager", logger.entries.back().source);
    images->erase("x");
    EXPECT_EQ(nullptr, images->get("x"));
}

// Hiding an image closes the gap in the numbering: once a is hidden, b answers to index 0. An
// index is therefore no lasting handle on an image.
TEST_F(UiTest, ImageIndexSkipsHiddenImages)
{
    ImageManager* images = system->getImageManager();
    Image* a = images->createOrRetrieve("a");
    Image* b = images->createOrRetrieve("b");
    a->setHidden(true);
    EXPECT_EQ(b, images->getByIndex(0));
    EXPECT_EQ(nullptr, images->getByIndex(1));
    b->setHidden(true);
    EXPECT_EQ(nullptr, images->getByIndex(0));
}

TEST_F(UiTest, OwnedPixelsTakePrecedenceOverAView)
{
    auto* image = static_cast<qvTestSupport::RecordedImage*>(system->getImageManager()->createOrRetrieve("pic"));
    // No pixels have been given to the image yet, so there is nothing to load.
    EXPECT_FALSE(image->load());
    unsigned char borrowed[4] = {1, 2, 3, 4};
    unsigned char copied[4] = {9, 8, 7, 6};
    const qvImages::ImageView borrowedView(qvMemory::BufferView<unsigned char>(borrowed, 4), 1, 1, 1,
                                           qvImages::PIXEL_FORMAT(2), 4, 4, 4);
    const qvImages::ImageView copiedView(qvMemory::BufferView<unsigned char>(copied, 4), 1, 1, 1,
                                         qvImages::PIXEL_FORMAT(2), 4, 4, 4);
    image->setFromImage(borrowedView);
    // setFromImage keeps the caller's address, so the buffer must live as long as the image uses
    // it.
    EXPECT_EQ(borrowed, image->imageData().getDataPtr());
    image->setFromImageCopy(copiedView);
    // Setting a view after a copy does not displace the copy. The first byte below is therefore 9,
    // from the copied buffer, not 1, and the address differs from that buffer's.
    image->setFromImage(borrowedView);
    const qvImages::ImageView data = image->imageData();
    ASSERT_EQ(4u, data.getDataByteSize());
    EXPECT_NE(copied, data.getDataPtr());
    EXPECT_EQ(9, data.getDataPtr()[0]);
    EXPECT_TRUE(image->reload());
    EXPECT_EQ(1u, image->getWidth());
}

TEST_F(UiTest, ActiveCursor)
{
    CursorManager* cursors = system->getCursorManager();
    Cursor* arrow = cursors->createOrRetrieve("arrow");
    Cursor* text = cursors->createOrRetrieve("text");
    cursors->setActiveCursor(arrow);
    cursors->setActiveCursor(text);
    cursors->setActiveCursor(nullptr);
    // The old cursor is deactivated before the new one is activated. The first call has no old
    // cursor to deactivate, and the null call activates none.
    const std::vector<std::string> expected = {"activate arrow", "deactivate arrow", "activate text",
                                               "deactivate text"};
    EXPECT_EQ(expected, journal().calls);
    EXPECT_EQ(nullptr, cursors->getActiveCursor());
}

TEST_F(UiTest, FontFacesAndCursorPosition)
{
    const qvMemory::BufferCast<qvMemory::String> faces = FontUtils::getAvailableFontFaces(nullptr);
    ASSERT_EQ(1u, faces.getSize());
    EXPECT_TRUE(faces[0] == "Recorded Sans");
    CursorUtils::setCursorPosition(qvMaths::Point(5, 6));
    EXPECT_EQ(6.f, CursorUtils::getCursorPosition().y);
}

TEST(FontUtilsStandalone, NoProcessWideSystemGivesNoFaces)
{
    // An earlier test may have left a system behind; the empty list is the answer when none
    // exists.
    MainSystem::kill();
    EXPECT_TRUE(FontUtils::getAvailableFontFaces(nullptr).empty());
}
