// The editor program: qvEditor.exe [--api auto|d3d11|d3d12|gles] [project]

#include <qvEditor/program/DirectInputDeviceSource.h>
#include <qvEditor/startup/EditorArguments.h>
#include <qvEditor/startup/EditorStartup.h>

#include <QuenvarInputs/MainSystem.h>

#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
    // Measures first, then converts. With a length of -1 the size counts the terminating zero, so
    // "abc" gives 4 and the string is made 3 long; 0 is a failed conversion and 1 an empty word,
    // and both give an empty string.
    std::string narrow(const wchar_t* text)
    {
        const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size <= 1)
            return std::string();
        std::string converted(size_t(size - 1), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
        return converted;
    }

    // The wide command line is split here because WinMain's own narrow one is in the system code
    // page and could lose characters of a project path.
    std::vector<std::string> commandLineArguments()
    {
        std::vector<std::string> arguments;
        int count = 0;
        wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
        if (words == nullptr)
            return arguments;
        // Word 0 is the program itself: "qvEditor.exe --api gles demo" gives three arguments.
        for (int i = 1; i < count; ++i)
            arguments.push_back(narrow(words[i]));
        // The words share one block, freed once they are copied.
        LocalFree(words);
        return arguments;
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    qvCalverin::Configuration configuration;
    std::string project;
    std::string error;
    if (!qvEditor::parseEditorArguments(commandLineArguments(), configuration, project, error))
    {
        std::fprintf(stderr, "qvEditor: %s\n", error.c_str());
        return 2;
    }
    // Its result is not needed: without it the camera controllers make no devices.
    qvInputs::MainSystem::getInstance()->initialize();
    qvEditor::DirectInputDeviceSource devices;
    // The source lives in this frame, so it is taken out again before the frame ends and before
    // the input system shuts down.
    qvEditor::InputDeviceSource::install(&devices);
    const int status = qvEditor::runEditor(configuration, project);
    qvEditor::InputDeviceSource::install(nullptr);
    qvInputs::MainSystem::getInstance()->shutdown();
    return status;
}
