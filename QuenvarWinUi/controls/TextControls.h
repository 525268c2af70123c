#pragma once

#include <QuenvarWinUi/Component.h>

#include <functional>
#include <vector>

namespace qvWinUi
{
    class ScrollBar;

    class QV_WINUI_API EditBox : public Component
    {
    public:
        // Tells the back-end whether the character was handled.
        using CharCallback = std::function<bool(EditBox*, const CharEventData&)>;

        explicit EditBox(MainSystem* system) : Component(system) { _componentType = EDIT_BOX; }
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;
        void setCharCallback(CharCallback callback) { _charCallback = std::move(callback); }
        CharCallback getCharCallback() const { return _charCallback; }
        bool getOnlyNumbers() const { return _onlyNumbers; }
        qvMemory::StringView getPlaceHolder() const { return _placeHolder; }

        virtual void setOnlyNumbers(bool onlyNumbers) { _onlyNumbers = onlyNumbers; }
        virtual void setPlaceHolder(const qvMemory::StringView& placeHolder) { _placeHolder = placeHolder; }
        virtual void setCaretPosition(uint32_t index) = 0;

    protected:
        bool _onlyNumbers = false;
        qvMemory::String _placeHolder;
        CharCallback _charCallback;
    };

    // The text lives in the label; the back-end refreshes it from the window on getText.
    class QV_WINUI_API MultiLineEdit : public Component
    {
    public:
        explicit MultiLineEdit(MainSystem* system) : Component(system) { _componentType = MULTI_LINE_EDIT; }
        virtual qvMemory::StringView getText() = 0;
    };

    // Keeps the last lines written to it in a ring that starts at its oldest line.
    class QV_WINUI_API LogWin : public Component
    {
    public:
        explicit LogWin(MainSystem* system) : Component(system) { _componentType = LOG_WIN; }
        void exportIntrospection(qvExport::Node* node) override;

        uint32_t getMaxLine() const { return _maxLines; }
        // A ring needs a slot: 0 is refused. Below the lines held, the newest ones are kept in order.
        void setMaxLine(uint32_t maxLines);
        uint32_t getLineCount() const { return uint32_t(_lines.size()); }
        // The index-th line in display order (oldest first); empty beyond the end.
        qvMemory::StringView getLine(uint32_t index) const;
        uint32_t getLineHeight() const { return _lineHeight; }

        virtual const ScrollBar* getVerticalScrollBar() const { return nullptr; }
        virtual void addLine(const qvMemory::StringView& text);
        virtual void clear();

    protected:
        std::vector<qvMemory::String> _lines;
        uint32_t _maxLines = 100;
        uint32_t _nextLineToReplace = 0;
        uint32_t _lineHeight = 0;
    };

    // Opens the platform's open and save dialogs; it has no window of its own.
    class QV_WINUI_API FileExplorer : public Component
    {
    public:
        struct FileFilter
        {
            qvMemory::String label;
            // Extensions separated by ';', every one after the first prefixed with "*.".
            qvMemory::String extension;
        };

        explicit FileExplorer(MainSystem* system) : Component(system) { _componentType = FILE_EXPLORER; }
        ~FileExplorer() override;
        void exportIntrospection(qvExport::Node* node) override;
        void importClassFromTree(qvExport::Node* node) override;

        void addFilter(const qvMemory::StringView& label, const qvMemory::StringView& extensions);
        // The filter at the index, the last one beyond the list, and an empty filter for an empty list.
        const FileFilter& getFilter(uint32_t index) const;
        uint32_t getFilterCount() const { return uint32_t(_filters.size()); }
        void setFilter(uint32_t index, const qvMemory::StringView& label, const qvMemory::StringView& extension);
        void setFollowSelfDir(bool follow) { _followSelfDir = follow; }
        bool getFollowSelfDir() const { return _followSelfDir; }
        // Stored with backslash separators.
        void setCurrentDir(const qvMemory::StringView& directory);
        qvMemory::StringView getCurrentDir() const { return _currentDir; }

        // The chosen path, empty when the user cancels.
        virtual qvMemory::String showDialog(bool save) = 0;

    protected:
        std::vector<FileFilter> _filters;
        // The filter text the back-end builds for the dialog.
        char* _dialogFilterBuffer = nullptr;
        bool _followSelfDir = false;
        qvMemory::String _currentDir;
    };
}
