/*
 * Implements the data side of an edit box, a log window and a file dialog. The log keeps a limited
 * number of lines: it appends until the limit is reached and then overwrites the oldest slot, with
 * an index marking the next slot to replace. The file dialog stores its filters with a "*." after
 * each separator and its directory with backslashes, while the description holds the filters in
 * the shorter form that addFilter expands again on import.
 */
#include <QuenvarWinUi/controls/TextControls.h>

#include <QuenvarWinUi/DescriptionKeys.h>

#include <string>

namespace qvWinUi
{
    void EditBox::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        node->addMember("onlyNumbers")->setAsBool(_onlyNumbers);
        node->addMember("placeHolder")->setAsString(_placeHolder);
    }

    // Values go through the setters, and one that is not found leaves the present setting alone.
    void EditBox::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* onlyNumbers = readBool(node, "onlyNumbers"))
            setOnlyNumbers(onlyNumbers->getValueAsBool());
        if (qvExport::Node* placeHolder = readString(node, "placeHolder"))
            setPlaceHolder(placeHolder->getValueAsString());
    }

    // Writes the limit but none of the logged lines.
    void LogWin::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        node->addMember("maxLines")->setAsInt(int(_maxLines));
    }

    void LogWin::setMaxLine(uint32_t maxLines)
    {
        // Zero is refused because addLine wraps its index by the remainder of this limit.
        if (maxLines == 0)
            return;
        if (maxLines < _lines.size())
        {
            // Unroll the ring in display order and keep its newest lines.
            std::vector<qvMemory::String> ordered;
            const size_t count = _lines.size();
            // Skips the oldest lines. With five lines, the next slot at 2 and a new limit of 3, i
            // runs from 2 to 4 and takes slots 4, 0 and 1.
            for (size_t i = count - maxLines; i < count; ++i)
                ordered.push_back(std::move(_lines[(_nextLineToReplace + i) % count]));
            _lines = std::move(ordered);
            // The lines now lie in order from slot 0, so the oldest one is there.
            _nextLineToReplace = 0;
        }
        else if (_nextLineToReplace >= maxLines)
            _nextLineToReplace = 0;
        _maxLines = maxLines;
    }

    qvMemory::StringView LogWin::getLine(uint32_t index) const
    {
        if (index >= _lines.size())
            return qvMemory::StringView();
        // In a full log, the next slot to replace holds the oldest line, so counting starts there.
        // With a limit of 3, adding A, B, C, D puts D in slot 0 and index 0 gives B from slot 1.
        // The size check above also keeps the remainder from dividing by zero.
        return _lines[(_nextLineToReplace + index) % _lines.size()];
    }

    // Stores one line for each piece between newlines. An empty text adds nothing, a newline at
    // the very end adds no extra line, and two in a row give an empty line between them.
    void LogWin::addLine(const qvMemory::StringView& text)
    {
        size_t start = 0;
        const size_t size = text.getSize();
        while (start < size)
        {
            size_t end = start;
            while (end < size && text[end] != '\n')
                ++end;
            qvMemory::String line(text.getData() + start, end - start);
            if (_lines.size() < _maxLines)
                _lines.push_back(std::move(line));
            else
            {
                _lines[_nextLineToReplace] = std::move(line);
                _nextLineToReplace = (_nextLineToReplace + 1) % _maxLines;
            }
            // Steps over the newline. For the last piece this passes the size, which ends the
            // loop.
            start = end + 1;
        }
    }

    void LogWin::clear()
    {
        _lines.clear();
        // New lines are appended from slot 0 again, so reading has to start there too.
        _nextLineToReplace = 0;
        setLabel("");
    }

    // The filter buffer belongs to this object and must come from an array new; null is fine for
    // delete[].
    FileExplorer::~FileExplorer()
    {
        delete[] _dialogFilterBuffer;
        _dialogFilterBuffer = nullptr;
    }

    // Expects extensions separated by ';' without wildcards: "png;jpg" is stored as "png;*.jpg".
    // The first one gets no prefix here.
    void FileExplorer::addFilter(const qvMemory::StringView& label, const qvMemory::StringView& extensions)
    {
        std::string expanded;
        for (size_t i = 0; i < extensions.getSize(); ++i)
        {
            expanded += extensions[i];
            if (extensions[i] == ';')
                expanded += "*.";
        }
        _filters.push_back({qvMemory::String(label), qvMemory::String(expanded.data(), expanded.size())});
    }

    const FileExplorer::FileFilter& FileExplorer::getFilter(uint32_t index) const
    {
        // Static, so the returned reference stays valid after the call.
        static const FileFilter EMPTY_FILTER;
        if (_filters.empty())
            return EMPTY_FILTER;
        // An index past the end falls back to the last filter.
        return index < _filters.size() ? _filters[index] : _filters.back();
    }

    // Replaces an existing filter and never adds one. The extension text is stored as given,
    // without the expansion addFilter makes.
    void FileExplorer::setFilter(uint32_t index, const qvMemory::StringView& label, const qvMemory::StringView& extension)
    {
        if (index >= _filters.size())
            return;
        _filters[index].label = label;
        _filters[index].extension = extension;
    }

    // Converts the stored copy to Windows separators, so "C:/a/b" becomes "C:\a\b" and the
    // caller's text is untouched.
    void FileExplorer::setCurrentDir(const qvMemory::StringView& directory)
    {
        _currentDir = directory;
        for (size_t i = 0; i < _currentDir.getSize(); ++i)
            if (_currentDir[i] == '/')
                _currentDir[i] = '\\';
    }

    void FileExplorer::exportIntrospection(qvExport::Node* node)
    {
        Component::exportIntrospection(node);
        if (!_filters.empty())
        {
            qvExport::Node* filters = node->addMember("filters");
            for (const FileFilter& filter : _filters)
            {
                // Written in the form addFilter takes: without the "*." after each ';'.
                std::string plain;
                const qvMemory::String& text = filter.extension;
                for (size_t i = 0; i < text.getSize(); ++i)
                {
                    plain += text[i];
                    // The bounds test comes before the two characters are read. For "png;*.jpg"
                    // the ';' is kept and the next two characters are skipped, which gives
                    // "png;jpg"; a ';' with no "*." after it is copied plainly.
                    if (text[i] == ';' && i + 2 < text.getSize() && text[i + 1] == '*' && text[i + 2] == '.')
                        i += 2;
                }
                qvExport::Node* entry = filters->addElement();
                entry->addMember("label")->setAsString(filter.label);
                entry->addMember("extension")->setAsString(qvMemory::StringView(plain.data(), plain.size()));
            }
        }
        node->addMember("followSelfDir")->setAsBool(_followSelfDir);
        node->addMember("directory")->setAsString(_currentDir);
    }

    void FileExplorer::importClassFromTree(qvExport::Node* node)
    {
        Component::importClassFromTree(node);
        if (qvExport::Node* filters = readArray(node, "filters"))
            for (unsigned int i = 0; i < filters->getArraySize(); ++i)
            {
                qvExport::Node* entry = filters->getArrayElement(i);
                qvExport::Node* label = readString(entry, "label");
                qvExport::Node* extension = readString(entry, "extension");
                // A filter needs both parts; an entry lacking either is dropped and the next one
                // is read. Filters are added to those already present, so importing twice doubles
                // them.
                if (label != nullptr && extension != nullptr)
                    addFilter(label->getValueAsString(), extension->getValueAsString());
            }
        if (qvExport::Node* follow = readBool(node, "followSelfDir"))
            _followSelfDir = follow->getValueAsBool();
        // Uses the setter so that a directory written with forward slashes is converted as well.
        if (qvExport::Node* directory = readString(node, "directory"))
            setCurrentDir(directory->getValueAsString());
    }
}
