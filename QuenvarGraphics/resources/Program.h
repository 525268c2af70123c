#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/ProgramCompilationResult.h>
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>
#include <QuenvarGraphics/resources/Resource.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/BufferView.h>

#include <memory>

namespace qvGraphics
{
    // One input of a program's vertex stage.
    struct ProgramSemanticEntry
    {
        qvMemory::String _semanticName;
        unsigned int _semanticIndex = 0;
    };

    // A shader program: the sources of up to seven stages with their defines, given in memory or read from
    // per-stage files in a folder (the resource path), and what they make of it (PROGRAM_TYPE). The
    // back-end subclass compiles; this class decides what is compiled and when, and owns the declaration.
    class QV_GRAPHICS_API Program : public Resource, public qvExport::Exportable
    {
    public:
        Program();
        ~Program() override;
        Program(const Program&) = delete;
        Program& operator=(const Program&) = delete;

        // Reads the stage files first when the program is file-based and they were not read since the last
        // setFromFiles, then compiles the held sources; LOADED on success, the state unchanged otherwise.
        bool load() override;
        void unload() override;
        // Takes the sources and classifies them, emptying the stages the type does not use; sources with
        // no vertex, compute or raytracing stage are refused with a log line and change nothing.
        virtual void setFromMemory(const ProgramSourcesHolder& sources);
        // Replaces the seven define lists; the texts stay.
        virtual void setDefines(const ProgramSourcesHolder& sources);

    protected:
        // Compiles the held sources.
        virtual bool _compile() = 0;

    public:
        // Compiles the given sources without taking them: on success their stages replace the compiled
        // ones, on failure the previous ones stay in use. Either way the outcome is the last compilation
        // result.
        virtual bool compileSources(const ProgramSourcesHolder& sources) = 0;

        // The stages will be read from "<folder>/vertexShader.<extension>" and its siblings at the next
        // load; nothing is read now.
        void setFromFiles(const qvMemory::StringView& folder);
        // Without the dot.
        void setFileExtensions(const qvMemory::StringView& extension) { _fileExtension = extension; }
        qvMemory::StringView getFileExtension() const { return _fileExtension; }
        // Reads every stage file under the working folder into the held sources (a missing file is an
        // absent stage) and classifies them; the define lists carry over.
        bool prepareMemoryWithFiles();

        void setId(unsigned int id) { _id = id; }
        unsigned int getId() const { return _id; }
        void setProfile(PROGRAM_COMPILATION_PROFILE profile) { _profile = profile; }
        PROGRAM_COMPILATION_PROFILE getProfile() const { return _profile; }
        // The back-end then compiles the sources with the macros of the portable dialect.
        void setActivateCrossCompilerDefines(bool value) { _activateCrossCompilerDefines = value; }
        bool getActivateCrossCompilerDefines() const { return _activateCrossCompilerDefines; }
        PROGRAM_TYPE getType() const { return _type; }
        bool isFromFile() const { return _fromFile; }
        bool isFromMemory() const { return _fromMemory; }
        ProgramSourcesHolder* getMemory() const { return _memory.get(); }
        const ProgramCompilationResult& getLastCompilationResult() const { return _lastCompilationResult; }
        // Refilled by the back-end after each successful compilation, where it reflects the vertex stage.
        qvMemory::BufferView<const ProgramSemanticEntry> getInputSemantics() const
        {
            return qvMemory::BufferView<const ProgramSemanticEntry>(_inputSemantics.getData(),
                                                                    _inputSemantics.getSize());
        }

        // Name, folder, switch, profile and defines; sources held in memory are not written.
        void exportClassToTree(qvExport::Node* node) override;
        // Adds to what the program holds: imported defines are appended to the existing ones.
        void importClassFromTree(qvExport::Node* node) override;

    protected:
        ProgramCompilationResult _lastCompilationResult;
        qvMemory::String _fileExtension;
        std::unique_ptr<ProgramSourcesHolder> _memory;
        qvMemory::BufferCast<ProgramSemanticEntry> _inputSemantics;

    private:
        void _importDefines(qvExport::Node* defines);

        unsigned int _id = 0;
        PROGRAM_TYPE _type = PROGRAM_NONE;
        PROGRAM_COMPILATION_PROFILE _profile = PROFILE_UNKNOWN;
        bool _fromFile = false;
        bool _filesPrepared = false;
        bool _fromMemory = false;
        bool _activateCrossCompilerDefines = false;
    };
}
