/*
 * Wraps a query, a path and a call to the resource manager so that tests can save or load a set in
 * one line. The renderer must already be running, since both helpers use the manager's singleton.
 */
#pragma once

#include <QuenvarGraphics/declarations/ResourceSetLoadQuery.h>
#include <QuenvarGraphics/declarations/ResourceSetLoadResult.h>
#include <QuenvarGraphics/declarations/ResourceSetSaveQuery.h>
#include <QuenvarGraphics/resources/ResourceManager.h>

#include <testSupport/EngineText.h>

#include <string>

// A whole resource set written and read through the renderer's resource manager, every kind selected.
namespace qvGraphicsTests
{
    inline bool saveSet(const std::string& path, bool compress = false)
    {
        qvGraphics::ResourceSetSaveQuery query;
        query.setPath(qvTestSupport::viewOf(path));
        query.setCompressDecl(compress);
        return qvGraphics::ResourceManager::getInstanceRef().saveResourceSetDescFile(query);
    }

    inline qvGraphics::ResourceSetLoadResult loadSet(const std::string& path)
    {
        qvGraphics::ResourceSetLoadQuery query;
        query.setPath(qvTestSupport::viewOf(path));
        qvGraphics::ResourceSetLoadResult result;
        // The call's outcome is read from the result, whose unread files list names entries that
        // failed.
        qvGraphics::ResourceManager::getInstanceRef().loadResourceSetDescFileSync(query, result);
        return result;
    }
}
