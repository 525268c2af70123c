/*
 * Checks the helpers that panels use to turn typed text into numbers and back, to fill
 * placeholders in a template, and to drive a combo box from a list of enum values. The first two
 * tests call plain functions and need no fixture. The combo test runs on a UI fixture and keeps
 * one box throughout, so each step relies on the entries left by the one before.
 */
#include <qvEditor/tests/EditorTestSupport.h>

#include <qvEditor/resourcePanels/EnumCombo.h>
#include <qvEditor/resourcePanels/NumberText.h>
#include <qvEditor/resourcePanels/PanelTemplate.h>

#include <cfloat>
#include <cmath>
#include <cstdint>

using qvEditorTests::text;

namespace
{
    TEST(PanelNumbers, TextIsReadAsTheCConversionsReadItButNeverOverflows)
    {
        struct Case
        {
            const char* typed;
            int32_t asInt;
            uint32_t asUnsigned;
            float asFloat;
        };
        // Reading skips leading blanks and stops at the first character that does not fit, so
        // "1e400" is 1 as an integer but FLT_MAX as a float. Values out of range clamp to the
        // nearest limit, and negative text read as unsigned gives 0 instead of wrapping.
        const Case cases[] = {
            {"42", 42, 42u, 42.f},
            {"  -7xyz", -7, 0u, -7.f},
            {"+3.75", 3, 3u, 3.75f},
            {"abc", 0, 0u, 0.f},
            {"", 0, 0u, 0.f},
            {"99999999999999999999", INT32_MAX, UINT32_MAX, 1e20f},
            {"-99999999999999999999", INT32_MIN, 0u, -1e20f},
            {"4294967295", INT32_MAX, UINT32_MAX, 4294967295.f},
            {"1e400", 1, 1u, FLT_MAX},
            {"-1e40", -1, 0u, -FLT_MAX},
        };
        for (const Case& entry : cases)
        {
            SCOPED_TRACE(entry.typed);
            EXPECT_EQ(qvEditor::readInt32(entry.typed), entry.asInt);
            EXPECT_EQ(qvEditor::readUint32(entry.typed), entry.asUnsigned);
            EXPECT_FLOAT_EQ(qvEditor::readFloat(entry.typed), entry.asFloat);
        }
        // NaN compares unequal to itself, so it cannot be a row of the table above.
        EXPECT_TRUE(std::isnan(qvEditor::readFloat("nan")));
        EXPECT_EQ(text(qvEditor::writeInt32(-12)), "-12");
        EXPECT_EQ(text(qvEditor::writeUint32(4000000000u)), "4000000000");
        EXPECT_EQ(text(qvEditor::writeFloatFixed(1.5f)), "1.500000");
        EXPECT_EQ(text(qvEditor::writeFloatShort(0.25f)), "0.25");
        EXPECT_FALSE(qvEditor::writeFloatFixed(FLT_MAX).empty());
    }

    TEST(PanelTemplates, PlaceholdersAreReplacedInOrderAndInsertedTextIsNotSearchedAgain)
    {
        EXPECT_EQ(qvEditor::expandPanelTemplate("$basename$_A $basename$_B_$id$ Target $id$",
                                                {{"$basename$", "ROOT_0"}, {"$id$", "3"}}),
                  "ROOT_0_A ROOT_0_B_3 Target 3");
        // A value that holds its placeholder is left as it is.
        EXPECT_EQ(qvEditor::expandPanelTemplate("<$basename$><$basename$>", {{"$basename$", "x$basename$"}}),
                  "<x$basename$><x$basename$>");
    }

    class PanelCombos : public qvEditorTests::EditorUiTest
    {
    protected:
        qvWinUi::ComboBox* combo()
        {
            return static_cast<qvWinUi::ComboBox*>(components()->createOrRetrieve("COMBO", qvWinUi::COMBO_BOX));
        }
    };

    // A listing that holds 0: its entry carries no data pointer.
    unsigned int withZero(unsigned int index) { return index < 3 ? index * 2 : 0xffffffffu; }
    // withZero lists 0, 2 and 4 for indexes 0 to 2, then 0xffffffff ends the listing. A value
    // outside those three is named "other" here.
    qvMemory::StringView zeroNames(unsigned int value)
    {
        return value == 0 ? "NONE" : value == 2 ? "TWO" : value == 4 ? "FOUR" : "other";
    }

    TEST_F(PanelCombos, ValuesAreSelectedByDataZeroByNameAndUnlistedOnesGetAnEntry)
    {
        qvWinUi::ComboBox* box = combo();
        qvEditor::fillEnumCombo(box, &withZero, &zeroNames);
        ASSERT_EQ(box->getEntryCount(), 3u);
        EXPECT_EQ(box->getEntryPerLabel("FOUR")->getAttachedData(), qvEditor::enumData(4));

        qvEditor::selectEnumValue(box, 4, &zeroNames);
        EXPECT_EQ(text(box->getCurrentSelection()->getLabel()), "FOUR");
        EXPECT_EQ(qvEditor::selectedEnumValue(box), 4u);
        // Zero has no data pointer to match, so its entry has to be found through the name "NONE".
        qvEditor::selectEnumValue(box, 0, &zeroNames);
        EXPECT_EQ(text(box->getCurrentSelection()->getLabel()), "NONE");
        EXPECT_EQ(qvEditor::selectedEnumValue(box), 0u);
        EXPECT_EQ(box->getEntryCount(), 3u);

        // 3 is not listed, so the box gains a fourth entry labelled with the number itself, not
        // with the "other" that zeroNames returns.
        qvEditor::selectEnumValue(box, 3, &zeroNames);
        EXPECT_EQ(text(box->getCurrentSelection()->getLabel()), "3");
        EXPECT_EQ(qvEditor::selectedEnumValue(box), 3u);
        // Shown again later: the same entry.
        qvEditor::selectEnumValue(box, 2, &zeroNames);
        qvEditor::selectEnumValue(box, 3, &zeroNames);
        EXPECT_EQ(box->getEntryCount(), 4u);
        EXPECT_EQ(qvEditor::selectedEnumValue(box), 3u);
    }
}
