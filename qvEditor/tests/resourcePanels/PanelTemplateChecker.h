/*
 * Compares an already expanded panel with expected rows by looking its parts up by full name in
 * the component manager; nothing here creates or changes a component. The checks share one lookup,
 * templatePart, which joins the root's name and a suffix, and two of them first pass suffixes
 * through withId. They need the main system initialized and the template expanded before the call.
 * A failed ASSERT leaves only the check it is in, so the rows after it go unchecked while the
 * calling test runs on; a failed EXPECT lets the comparison continue. SCOPED_TRACE puts the
 * component's full name in a failure message, since the line number is the same for each row.
 */
#pragma once

// Checks a panel's expanded template against rows copied from its description: every component's name,
// type, text and parent cell, and every grid's size, borders and fixed tracks. Suffixes and texts may hold
// "$id$", replaced by the block's index.

#include <qvEditor/tests/EditorTestSupport.h>

#include <QuenvarWinUi/ComponentManager.h>
#include <QuenvarWinUi/Controls.h>
#include <QuenvarWinUi/MainSystem.h>
#include <QuenvarWinUi/layouts/GridLayout.h>
#include <QuenvarWinUi/layouts/RelativeLayout.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace qvEditorTests
{
    // One expected component. suffix and text must not be null, because withId builds a
    // std::string from them; only parent may be.
    struct TemplateComponentRow
    {
        const char* suffix;
        qvWinUi::COMPONENT_TYPE type;
        // The label; for an edit box its placeholder.
        const char* text;
        // The parent's suffix ("" for the root); null for a component placed by another template.
        const char* parent;
        // Position and span in cells of the parent's grid, not pixels. They are not read when
        // parent is null.
        uint32_t column, row, width, height;
    };

    // One expected grid, found through the component that owns it; parent here is the suffix of
    // that component, "" for the root.
    struct TemplateGridRow
    {
        const char* parent;
        uint32_t columns, rows;
        float borderWidth, borderHeight;
        // Pairs of zero-based track index and size. An index at or past the number of columns is
        // never compared, and if an index is listed twice the last size counts.
        std::vector<std::pair<uint32_t, float>> fixedColumns;
        std::vector<std::pair<uint32_t, float>> fixedRows;
    };

    // Puts id in place of each "$id$": "_ROW_$id$" with "12" gives "_ROW_12". With an empty id the
    // marker is simply removed.
    inline std::string withId(const char* text, const std::string& id)
    {
        std::string expanded(text);
        // The search resumes after the inserted id, not at its start, so an id that itself held
        // "$id$" could not make the loop run forever.
        for (size_t at = expanded.find("$id$"); at != std::string::npos; at = expanded.find("$id$", at + id.size()))
            expanded.replace(at, 4, id);
        return expanded;
    }

    // Finds a component by root name plus suffix; an empty suffix gives the root itself. Callers
    // take a null result to mean that the component does not exist. The view points into the local
    // name, so that string has to stay alive during the lookup.
    inline qvWinUi::Component* templatePart(const std::string& rootName, const std::string& suffix)
    {
        const std::string name = rootName + suffix;
        return qvWinUi::MainSystem::getInstance()->getComponentManager()->get(qvMemory::StringView(name.data(), name.size()));
    }

    // Checks type and text for each row, then the parent and the cells when the row names a
    // parent. The id must be the block index the template was expanded with, or the lookups miss.
    inline void checkTemplateComponents(const std::string& rootName, const std::vector<TemplateComponentRow>& rows,
                                        const std::string& id = "")
    {
        for (const TemplateComponentRow& row : rows)
        {
            const std::string suffix = withId(row.suffix, id);
            SCOPED_TRACE(rootName + suffix);
            qvWinUi::Component* made = templatePart(rootName, suffix);
            ASSERT_NE(made, nullptr);
            EXPECT_EQ(made->getComponentType(), row.type);
            const qvMemory::StringView shown = row.type == qvWinUi::EDIT_BOX
                                                   ? static_cast<qvWinUi::EditBox*>(made)->getPlaceHolder()
                                                   : made->getLabel();
            EXPECT_EQ(text(shown), withId(row.text, id));
            // A component placed by another template has no cell that this table could state, so
            // its row ends with type and text.
            if (row.parent == nullptr)
                continue;
            qvWinUi::Component* parent = templatePart(rootName, withId(row.parent, id));
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(made->getParentComponent(), parent);
            ASSERT_NE(parent->getLayout(), nullptr);
            // The layout type is asserted before the cast, since reading another layout as a
            // GridLayout would be undefined.
            ASSERT_EQ(parent->getLayout()->getType(), qvWinUi::GRID);
            const qvMaths::Rectangle cells = static_cast<qvWinUi::GridLayout*>(parent->getLayout())->getComponentCellCoverage(made);
            EXPECT_EQ(cells.x, float(row.column));
            EXPECT_EQ(cells.y, float(row.row));
            EXPECT_EQ(cells.width, float(row.width));
            EXPECT_EQ(cells.height, float(row.height));
        }
    }

    // Checks the size, borders and tracks of each listed grid. Components whose grid has no row
    // are not looked at, so a grid missing from the table goes unnoticed.
    inline void checkTemplateGrids(const std::string& rootName, const std::vector<TemplateGridRow>& rows,
                                   const std::string& id = "")
    {
        for (const TemplateGridRow& row : rows)
        {
            const std::string parentSuffix = withId(row.parent, id);
            SCOPED_TRACE(rootName + parentSuffix);
            qvWinUi::Component* parent = templatePart(rootName, parentSuffix);
            ASSERT_NE(parent, nullptr);
            ASSERT_NE(parent->getLayout(), nullptr);
            ASSERT_EQ(parent->getLayout()->getType(), qvWinUi::GRID);
            auto* grid = static_cast<qvWinUi::GridLayout*>(parent->getLayout());
            EXPECT_EQ(grid->getGridWidth(), row.columns);
            EXPECT_EQ(grid->getGridHeight(), row.rows);
            EXPECT_EQ(grid->getInternalBorder().x, row.borderWidth);
            EXPECT_EQ(grid->getInternalBorder().y, row.borderHeight);
            // Tracks not listed are not fixed.
            for (uint32_t column = 0; column < row.columns; ++column)
            {
                // Zero stands for a track without a fixed size. With three columns and
                // fixedColumns {{1, 30.f}} the expected sizes are 0, 30 and 0, so a track fixed by
                // mistake fails as well as a missing one.
                float expected = 0.f;
                for (const auto& fixed : row.fixedColumns)
                    if (fixed.first == column)
                        expected = fixed.second;
                EXPECT_EQ(grid->getFixedSizeCol(column), expected) << "column " << column;
            }
            for (uint32_t line = 0; line < row.rows; ++line)
            {
                float expected = 0.f;
                for (const auto& fixed : row.fixedRows)
                    if (fixed.first == line)
                        expected = fixed.second;
                EXPECT_EQ(grid->getFixedSizeRow(line), expected) << "row " << line;
            }
        }
    }

    // A child of a relative layout: its area, and the sibling it is placed beside (null for none).
    struct TemplateRelativeRow
    {
        // Used as written: the relative check does not replace "$id$" in suffix, parent or anchor.
        const char* suffix;
        const char* parent;
        const char* anchor;
        qvWinUi::RELATIVE_POSITION position;
        float x, y, width, height;
    };

    // The relative layout's counterpart of the cell check: it compares the placement the layout
    // keeps for the child. Unlike the component rows, parent must not be null here.
    inline void checkTemplateRelative(const std::string& rootName, const std::vector<TemplateRelativeRow>& rows)
    {
        for (const TemplateRelativeRow& row : rows)
        {
            SCOPED_TRACE(rootName + row.suffix);
            qvWinUi::Component* made = templatePart(rootName, row.suffix);
            qvWinUi::Component* parent = templatePart(rootName, row.parent);
            ASSERT_NE(made, nullptr);
            ASSERT_NE(parent, nullptr);
            EXPECT_EQ(made->getParentComponent(), parent);
            ASSERT_NE(parent->getLayout(), nullptr);
            ASSERT_EQ(parent->getLayout()->getType(), qvWinUi::RELATIVE);
            const auto* placement = static_cast<qvWinUi::RelativeLayout*>(parent->getLayout())->getPlacement(made);
            ASSERT_NE(placement, nullptr);
            // Position and area are compared exactly, so a row has to hold the very floats the
            // description uses.
            EXPECT_EQ(placement->position, row.position);
            EXPECT_EQ(placement->area.x, row.x);
            EXPECT_EQ(placement->area.y, row.y);
            EXPECT_EQ(placement->area.width, row.width);
            EXPECT_EQ(placement->area.height, row.height);
            if (row.anchor == nullptr)
                EXPECT_EQ(placement->anchor, nullptr);
            else
            {
                // The anchor is compared by identity with the component found under the row's
                // suffix, so a sibling of similar name or place does not pass.
                ASSERT_NE(placement->anchor, nullptr);
                EXPECT_EQ(placement->anchor->component, templatePart(rootName, row.anchor));
            }
        }
    }
}
