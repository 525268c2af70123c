/*
 * Converts four enumerations to and from the names used in descriptions. Each enumeration has one
 * constant table of value and name pairs, and the public methods hand that table to a shared
 * search, nameOf for writing and valueOf for reading, with a fallback of their own. Both
 * directions read the same rows, so a listed value survives a round trip. Nothing here reports a
 * miss: the caller gets the fallback and cannot tell it from a match.
 */
#include <QuenvarWinUi/ComponentType.h>

namespace qvWinUi
{
    namespace
    {
        template <class E>
        struct NamedValue
        {
            E value;
            const char* name;
        };

        // A component type without a row here is written as "UNKNOWN" and read back as WINDOW, so
        // a new type needs a row to survive saving and loading.
        constexpr NamedValue<COMPONENT_TYPE> COMPONENT_TYPE_NAMES[] = {
            {BUTTON, "BUTTON"},
            {CHECK_BOX, "CHECK_BOX"},
            {COMBO_BOX, "COMBO_BOX"},
            {EDIT_BOX, "EDIT_BOX"},
            {FILE_EXPLORER, "FILE_EXPLORER"},
            {GROUP_BOX, "GROUP_BOX"},
            {IMAGE_DISPLAY, "IMAGE_DISPLAY"},
            {LIST_BOX, "LIST_BOX"},
            {LOG_WIN, "LOG_WIN"},
            {MULTI_LINE_EDIT, "MULTI_LINE_EDIT"},
            {PROGRESS_BAR, "PROGRESS_BAR"},
            {SCROLL_BAR, "SCROLL_BAR"},
            {SLIDER, "SLIDER"},
            {STATIC, "STATIC"},
            {TAB_WIN, "TAB_WIN"},
            {TOOL_BAR, "TOOL_BAR"},
            {TREE_VIEW, "TREE_VIEW"},
            {WINDOW, "WINDOW"},
        };

        constexpr NamedValue<ALIGNMENT> ALIGNMENT_NAMES[] = {
            {ALIGNMENT::TOP_LEFT, "TOP_LEFT"},
            {ALIGNMENT::CENTER, "CENTER"},
            {ALIGNMENT::BOTTOM_RIGHT, "BOTTOM_RIGHT"},
        };

        // NO_RELATION has no row: it is written as "UNKNOWN", which matches no name and so reads
        // back as NO_RELATION.
        constexpr NamedValue<RELATIVE_POSITION> RELATIVE_POSITION_NAMES[] = {
            {LEFT, "LEFT"},
            {RIGHT, "RIGHT"},
            {TOP, "TOP"},
            {BOTTOM, "BOTTOM"},
            {TOP_LEFT, "TOP_LEFT"},
            {TOP_RIGHT, "TOP_RIGHT"},
            {BOTTOM_LEFT, "BOTTOM_LEFT"},
            {BOTTOM_RIGHT, "BOTTOM_RIGHT"},
        };

        constexpr NamedValue<LAYOUT_TYPE> LAYOUT_TYPE_NAMES[] = {
            {GRID, "GRID"},
            {RELATIVE, "RELATIVE"},
        };

        // Linear search in which the first matching row wins. The array size is deduced from the
        // table, so adding a row needs no other change.
        template <class E, size_t N>
        qvMemory::StringView nameOf(const NamedValue<E> (&table)[N], E value, const char* fallback)
        {
            for (const NamedValue<E>& entry : table)
                if (entry.value == value)
                    return entry.name;
            return fallback;
        }

        // The reverse search. The fallback has the enumeration's own type, so a misspelled name
        // yields an ordinary value: "BUTTN" gives WINDOW.
        template <class E, size_t N>
        E valueOf(const NamedValue<E> (&table)[N], const qvMemory::StringView& name, E fallback)
        {
            for (const NamedValue<E>& entry : table)
                if (name == entry.name)
                    return entry.value;
            return fallback;
        }
    }

    qvMemory::StringView ComponentTypeUtils::enumToString(COMPONENT_TYPE type)
    {
        return nameOf(COMPONENT_TYPE_NAMES, type, "UNKNOWN");
    }

    COMPONENT_TYPE ComponentTypeUtils::stringToEnum(const qvMemory::StringView& name)
    {
        return valueOf(COMPONENT_TYPE_NAMES, name, WINDOW);
    }

    qvMemory::StringView AlignmentUtils::enumToString(ALIGNMENT alignment)
    {
        return nameOf(ALIGNMENT_NAMES, alignment, "");
    }

    ALIGNMENT AlignmentUtils::stringToEnum(const qvMemory::StringView& name)
    {
        return valueOf(ALIGNMENT_NAMES, name, ALIGNMENT::BOTTOM_RIGHT);
    }

    qvMemory::StringView RelativePositionUtils::enumToString(RELATIVE_POSITION position)
    {
        return nameOf(RELATIVE_POSITION_NAMES, position, "UNKNOWN");
    }

    RELATIVE_POSITION RelativePositionUtils::stringToEnum(const qvMemory::StringView& name)
    {
        return valueOf(RELATIVE_POSITION_NAMES, name, NO_RELATION);
    }

    qvMemory::StringView LayoutTypeUtils::enumToString(LAYOUT_TYPE type)
    {
        return nameOf(LAYOUT_TYPE_NAMES, type, "UNKNOWN");
    }

    LAYOUT_TYPE LayoutTypeUtils::stringToEnum(const qvMemory::StringView& name)
    {
        return valueOf(LAYOUT_TYPE_NAMES, name, NO_LAYOUT);
    }
}
