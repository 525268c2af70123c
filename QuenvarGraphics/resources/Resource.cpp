/*
 * Defines the members of Resource kept out of its header: path constructor, destructor and path
 * setter.
 */
#include <QuenvarGraphics/resources/Resource.h>

namespace qvGraphics
{
    Resource::Resource(const qvMemory::StringView& path) : _resourcePath(path) {}

    Resource::~Resource() = default;

    void Resource::setResourcePath(const qvMemory::StringView& path) { _resourcePath = path; }
}
