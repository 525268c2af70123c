/*
 * Counts, copies and appends define lists without touching the source texts. Both maximum queries
 * share one helper and differ in whether the compute and raytracing lists take part.
 */
#include <QuenvarGraphics/resources/ProgramSourcesHolder.h>

#include <initializer_list>

namespace qvGraphics
{
    namespace
    {
        // Takes pointers so that building the initializer list copies no macro list. The result is
        // the largest single count, not the sum: lists of 2, 5 and 0 entries give 5, and empty
        // lists give 0.
        unsigned int largestCount(std::initializer_list<const ProgramSourcesHolder::MacroList*> lists)
        {
            size_t largest = 0;
            for (const ProgramSourcesHolder::MacroList* list : lists)
                if (list->getSize() > largest)
                    largest = list->getSize();
            return static_cast<unsigned int>(largest);
        }
    }

    unsigned int ProgramSourcesHolder::getDefineMacroMaxNumber() const
    {
        return largestCount({&_defineMacrosVertex, &_defineMacrosHull, &_defineMacrosDomain, &_defineMacrosGeometry,
                             &_defineMacrosPixel, &_defineMacrosCompute, &_defineMacrosRaytracing});
    }

    unsigned int ProgramSourcesHolder::getDefineMacroMaxNumberPipeline() const
    {
        return largestCount({&_defineMacrosVertex, &_defineMacrosHull, &_defineMacrosDomain, &_defineMacrosGeometry,
                             &_defineMacrosPixel});
    }

    void ProgramSourcesHolder::copyDefinesFrom(const ProgramSourcesHolder& other)
    {
        // Each list is assigned whole, so an empty list in the other holder clears the one here.
        _defineMacrosVertex = other._defineMacrosVertex;
        _defineMacrosHull = other._defineMacrosHull;
        _defineMacrosDomain = other._defineMacrosDomain;
        _defineMacrosGeometry = other._defineMacrosGeometry;
        _defineMacrosPixel = other._defineMacrosPixel;
        _defineMacrosCompute = other._defineMacrosCompute;
        _defineMacrosRaytracing = other._defineMacrosRaytracing;
    }

    void ProgramSourcesHolder::_add(MacroList& list, const qvMemory::StringView& name, const qvMemory::StringView& value)
    {
        list.append(MacroEntry{name, value});
    }
}
