/*
 * Carries stage texts and defines between the caller, Program and the back-end. Program fills it
 * through pointers to the setters and adders, asks the hasMinimal queries whether the texts make a
 * program, and empties the texts its type does not use. Texts and define lists are independent:
 * emptying a stage leaves its defines in place. Holders are copied and assigned as plain values,
 * which Program uses to prepare a new set beside the one it holds.
 */
#pragma once

#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/BufferCast.h>
#include <QuenvarMemory/String.h>

namespace qvGraphics
{
    // One preprocessor define; the value may be empty.
    struct MacroEntry
    {
        qvMemory::String _name;
        qvMemory::String _value;
    };

    // The source text of a program per pipeline stage, with one ordered define list per stage, in the
    // order of SHADER_TYPE. An empty text marks an absent stage; nothing here reads files or checks text.
    class QV_GRAPHICS_API ProgramSourcesHolder
    {
    public:
        using MacroList = qvMemory::BufferCast<MacroEntry>;

        // These getters share one signature because Program keeps pointers to them in its stage
        // table. The view refers to the holder's own string, so it should not be kept past a
        // change of that text or the end of the holder.
        qvMemory::StringView getVertexMemory() const { return _vertexMemory; }
        qvMemory::StringView getHullMemory() const { return _hullMemory; }
        qvMemory::StringView getDomainMemory() const { return _domainMemory; }
        qvMemory::StringView getGeometryMemory() const { return _geometryMemory; }
        qvMemory::StringView getPixelMemory() const { return _pixelMemory; }
        qvMemory::StringView getComputeMemory() const { return _computeMemory; }
        qvMemory::StringView getRaytracingMemory() const { return _raytracingMemory; }

        // Each setter replaces the whole text. Passing an empty text removes the stage, which is
        // how Program::setFromMemory drops the stages its type does not use.
        void setVertexMemory(const qvMemory::StringView& text) { _vertexMemory = text; }
        void setHullMemory(const qvMemory::StringView& text) { _hullMemory = text; }
        void setDomainMemory(const qvMemory::StringView& text) { _domainMemory = text; }
        void setGeometryMemory(const qvMemory::StringView& text) { _geometryMemory = text; }
        void setPixelMemory(const qvMemory::StringView& text) { _pixelMemory = text; }
        void setComputeMemory(const qvMemory::StringView& text) { _computeMemory = text; }
        void setRaytracingMemory(const qvMemory::StringView& text) { _raytracingMemory = text; }

        // The reference shows the live list: later adds and copyDefinesFrom change what the caller
        // sees through it.
        const MacroList& getDefineMacrosVertex() const { return _defineMacrosVertex; }
        const MacroList& getDefineMacrosHull() const { return _defineMacrosHull; }
        const MacroList& getDefineMacrosDomain() const { return _defineMacrosDomain; }
        const MacroList& getDefineMacrosGeometry() const { return _defineMacrosGeometry; }
        const MacroList& getDefineMacrosPixel() const { return _defineMacrosPixel; }
        const MacroList& getDefineMacrosCompute() const { return _defineMacrosCompute; }
        const MacroList& getDefineMacrosRaytracing() const { return _defineMacrosRaytracing; }

        // Appends without looking for duplicates.
        void addDefineMacroVertex(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosVertex, name, value); }
        // Each adder reaches its own stage only, so a macro needed by both the vertex and the
        // pixel stage has to be added once to each.
        void addDefineMacroHull(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosHull, name, value); }
        void addDefineMacroDomain(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosDomain, name, value); }
        void addDefineMacroGeometry(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosGeometry, name, value); }
        void addDefineMacroPixel(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosPixel, name, value); }
        void addDefineMacroCompute(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosCompute, name, value); }
        void addDefineMacroRaytracing(const qvMemory::StringView& name, const qvMemory::StringView& value) { _add(_defineMacrosRaytracing, name, value); }

        // The largest define count over all seven stages; the back-ends size their macro tables by it.
        unsigned int getDefineMacroMaxNumber() const;
        // Over the five stages of the graphics pipeline.
        unsigned int getDefineMacroMaxNumberPipeline() const;
        // Compute and raytracing programs use a single stage, so the plain count of its list takes
        // the place of a maximum.
        unsigned int getDefineMacroNumberCompute() const { return static_cast<unsigned int>(_defineMacrosCompute.getSize()); }
        unsigned int getDefineMacroNumberRaytracing() const { return static_cast<unsigned int>(_defineMacrosRaytracing.getSize()); }

        // Hull, domain and geometry texts do not matter here. Sources that pass also pass the
        // geometry test below, so this one must be asked first to tell the two types apart.
        bool hasMinimalDefinitionsPipeline() const { return !_vertexMemory.empty() && !_pixelMemory.empty(); }
        // A geometry program may be a vertex stage alone.
        bool hasMinimalDefinitionsGeometry() const { return !_vertexMemory.empty(); }
        // Other stages may be filled as well; these queries only report presence, and Program's
        // classification sets the precedence, raytracing before compute.
        bool hasMinimalDefinitionsCompute() const { return !_computeMemory.empty(); }
        bool hasMinimalDefinitionsRaytracing() const { return !_raytracingMemory.empty(); }

        // Replaces the seven define lists; the texts stay.
        void copyDefinesFrom(const ProgramSourcesHolder& other);

    private:
        // Static because the target list is passed in; the public adders differ only in the list
        // they choose.
        static void _add(MacroList& list, const qvMemory::StringView& name, const qvMemory::StringView& value);

        // All texts start empty, so a new holder passes none of the hasMinimal queries and Program
        // refuses it.
        qvMemory::String _vertexMemory;
        qvMemory::String _hullMemory;
        qvMemory::String _domainMemory;
        qvMemory::String _geometryMemory;
        qvMemory::String _pixelMemory;
        qvMemory::String _computeMemory;
        qvMemory::String _raytracingMemory;
        // A further stage needs a text and a list here, its accessors, a place in copyDefinesFrom
        // and the maximum counts, and a row in Program's stage table.
        MacroList _defineMacrosVertex;
        MacroList _defineMacrosHull;
        MacroList _defineMacrosDomain;
        MacroList _defineMacrosGeometry;
        MacroList _defineMacrosPixel;
        MacroList _defineMacrosCompute;
        MacroList _defineMacrosRaytracing;
    };
}
