/*
 * Copies an engine depth-stencil state into the editor's plain description, and gives the kind its
 * manager and declaration loader. The copy goes through the engine object's getters, so it shows
 * what the object holds rather than what was last asked of it.
 */
#include <qvEditor/states/DepthStencilStateKind.h>

#include <QuenvarGraphics/declarations/ContentLoader.h>

namespace qvEditor
{
    // Every member of the struct is assigned, so a reused description keeps nothing from an
    // earlier state. The pointer is dereferenced at once and must not be null.
    void DepthStencilStateUiData::fillFromEngine(qvGraphics::DepthStencilState* state)
    {
        name = state->getResourceName();
        depthEnable = state->getDepthEnabled();
        stencilEnable = state->getStencilEnabled();
        depthWriteMask = state->getDepthWriteMask();
        depthFunction = state->getDepthFunc();
        stencilReadMask = state->getStencilReadMask();
        stencilWriteMask = state->getStencilWriteMask();
        stencilFrontFail = state->getFrontFaceFailOp();
        stencilFrontDepthFail = state->getFrontFaceDepthFailOp();
        stencilFrontPass = state->getFrontFacePassOp();
        stencilFrontFunction = state->getFrontFaceFunc();
        stencilBackFail = state->getBackFaceFailOp();
        stencilBackDepthFail = state->getBackFaceDepthFailOp();
        stencilBackPass = state->getBackFacePassOp();
        stencilBackFunction = state->getBackFaceFunc();
    }

    qvGraphics::DepthStencilStateManager* DepthStencilStateKind::manager()
    {
        return qvGraphics::DepthStencilStateManager::getInstance();
    }

    qvGraphics::ContentLoadResult<qvGraphics::DepthStencilState> DepthStencilStateKind::loadDeclaration(
        const qvMemory::StringView& path)
    {
        return qvGraphics::ContentLoader::loadDepthStencilStateDeclaration(path, true);
    }
}
