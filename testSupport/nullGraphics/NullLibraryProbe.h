/*
 * A test edits present to choose which libraries load, while handles fixes the names known at all
 * and the value each one returns. Both loads and releases go to the shared journal.
 */
#pragma once

#include <QuenvarGraphics/core/BackEnds.h>

#include <testSupport/nullGraphics/NullGraphicsJournal.h>

#include <map>
#include <set>
#include <string>

namespace qvTestSupport
{
    // Graphics libraries that exist or not as the test says; loads and releases are journaled.
    class NullLibraryProbe : public qvGraphics::GraphicsLibraryProbe
    {
    public:
        // Failed attempts are recorded as well. A name must be in both tables: "d3d12.dll" has a
        // handle but gives null until a test adds it to present.
        void* load(const char* libraryName) override
        {
            NullGraphicsJournal::instance().record(std::string("probe load ") + libraryName);
            auto found = handles.find(libraryName);
            return found != handles.end() && present.count(libraryName) != 0 ? found->second : nullptr;
        }
        // The name is found again from the handle, which is why the handles have to differ; an
        // unknown one records nothing.
        void release(void* handle) override
        {
            for (const auto& entry : handles)
                if (entry.second == handle)
                    NullGraphicsJournal::instance().record("probe release " + entry.first);
        }

        std::set<std::string> present = {"d3d11.dll"};

    private:
        // Distinct non-null handles; never dereferenced.
        std::map<std::string, void*> handles = {{"d3d11.dll", reinterpret_cast<void*>(0x11)},
                                                {"d3d12.dll", reinterpret_cast<void*>(0x12)},
                                                {"opengl32.dll", reinterpret_cast<void*>(0x13)}};
    };
}
