/*
 * Holds what one rendering step draws into and the ordered passes that draw there. Colour targets
 * sit in a list in which the back buffer takes a place of its own, as an entry without a texture;
 * m_toBackBuffer, m_backBufferViewIndex and m_colorTargetCount describe that list and have to
 * change along with it. The object owns its passes, creates them through the factory and deletes
 * them, while textures and the viewport are only pointed at. Import fills the lists through the
 * same add methods that other code calls, and export writes references as names.
 */
#include <QuenvarGraphics/composition/TargetOperations.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/composition/ClearTargetsPass.h>
#include <QuenvarGraphics/composition/ComputePass.h>
#include <QuenvarGraphics/resources/DeclarationValues.h>
#include <QuenvarGraphics/core/FactoryManager.h>
#include <QuenvarGraphics/composition/InstancingPass.h>
#include <QuenvarGraphics/LogManager.h>
#include <QuenvarGraphics/composition/MonoMaterialPass.h>
#include <QuenvarGraphics/composition/PostProcessPass.h>
#include <QuenvarGraphics/composition/RaytracingPass.h>
#include <QuenvarGraphics/core/RenderContext.h>
#include <QuenvarGraphics/core/RenderContextManager.h>
#include <QuenvarGraphics/composition/RenderScenePass.h>
#include <QuenvarGraphics/resources/Texture.h>
#include <QuenvarGraphics/resources/TextureManager.h>
#include <QuenvarGraphics/scene/ViewportManager.h>

#include <algorithm>

namespace qvGraphics
{
    namespace
    {
        const char* const BACK_BUFFER = "QUENVAR_BACK_BUFFER";
        const char* const DEPTH_BUFFER = "QUENVAR_DEPTH_BUFFER";
        const char* const NO_TARGET = "NULL";
        const char* const LOG_SOURCE = "TargetOperations";

        RenderContext* activeContext()
        {
            RenderContextManager* contexts = RenderContextManager::getInstanceIfExisting();
            return contexts != nullptr ? contexts->getActiveRenderContext() : nullptr;
        }

        // Zero indices are left out because import starts from zero anyway: slice 2 at mip 0 gives
        // a name and an indexInTextureArray of 2, but no mipIndex. The target's texture must not
        // be null.
        void writeTargetObject(qvExport::Node* node, const TargetDescriptor& target)
        {
            node->addMember("name")->setAsString(target.texture->getResourceName());
            if (target.indexInTextureArray != 0)
                node->addMember("indexInTextureArray")->setAsInt(static_cast<int>(target.indexInTextureArray));
            if (target.mipIndex != 0)
                node->addMember("mipIndex")->setAsInt(static_cast<int>(target.mipIndex));
        }

        Texture* renderTexture(const qvMemory::StringView& name, TEX_RENDER_FLAG flag)
        {
            Texture* texture = TextureManager::getInstance()->createOrRetrieve(name);
            // The flag is set only while the texture is unloaded; one in another load state keeps
            // the flag it has.
            if (texture != nullptr && texture->getLoadState() == UNLOADED)
                texture->setRenderFlag(flag);
            return texture;
        }
    }

    TargetOperations::~TargetOperations()
    {
        for (Pass* pass : m_passes)
            delete pass;
    }

    // Takes ownership of the pass. An index inside the list deletes and replaces the pass there, a
    // larger one appends: with three passes, index 1 replaces the second, while 3 and 7 both make
    // a fourth. The null test comes first, so a failed creation leaves the old pass in place.
    template <class T>
    T* TargetOperations::_placePass(T* pass, unsigned int index)
    {
        if (pass == nullptr)
            return nullptr;
        pass->setParent(this);
        if (index < m_passes.size())
        {
            delete m_passes[index];
            m_passes[index] = pass;
        }
        else
            m_passes.push_back(pass);
        return pass;
    }

    // The concrete class comes from the factory's allocator, because Pass leaves render to the
    // back-ends. The other add methods differ only in the allocator function.
    ClearTargetsPass* TargetOperations::addClearTargetsPass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createClearTargetsPass), index);
    }

    ComputePass* TargetOperations::addComputePass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createComputePass), index);
    }

    InstancingPass* TargetOperations::addInstancingPass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createInstancingPass), index);
    }

    MonoMaterialPass* TargetOperations::addMonoMaterialPass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createMonoMaterialPass), index);
    }

    PostProcessPass* TargetOperations::addPostProcessPass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createPostProcessPass), index);
    }

    RaytracingPass* TargetOperations::addRaytracingPass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createRaytracingPass), index);
    }

    RenderScenePass* TargetOperations::addRenderScenePass(unsigned int index)
    {
        return _placePass(createThroughFactory(&DataAllocator::createRenderScenePass), index);
    }

    // Later passes move down by one, so indices kept elsewhere shift: deleting 1 of four makes the
    // old pass 2 the new pass 1. An index past the end does nothing.
    void TargetOperations::deletePass(unsigned int index)
    {
        if (index >= m_passes.size())
            return;
        delete m_passes[index];
        m_passes.erase(m_passes.begin() + index);
    }

    void TargetOperations::changePassOrder(unsigned int a, unsigned int b)
    {
        if (a < m_passes.size() && b < m_passes.size())
            std::swap(m_passes[a], m_passes[b]);
    }

    // Replaces an entry or, past the end, appends one right after the last: index 5 on a list of
    // two lands at 2. Only the append raises the count.
    void TargetOperations::setColorTarget(const TargetDescriptor& target, unsigned int index)
    {
        if (index < m_colorTargets.size())
        {
            m_colorTargets[index] = target;
            return;
        }
        m_colorTargets.push_back(target);
        ++m_colorTargetCount;
    }

    void TargetOperations::addColorTarget(const TargetDescriptor& target)
    {
        m_colorTargets.push_back(target);
        ++m_colorTargetCount;
    }

    // The entry without a texture is taken as the back buffer, and its index follows it. With the
    // back buffer at 0, swapping 0 and 2 leaves a texture at 0 and none at 2, so the index becomes
    // 2.
    void TargetOperations::changeColorTargetOrder(unsigned int a, unsigned int b)
    {
        if (a >= m_colorTargets.size() || b >= m_colorTargets.size())
            return;
        std::swap(m_colorTargets[a], m_colorTargets[b]);
        if (m_colorTargets[a].texture == nullptr)
            m_backBufferViewIndex = a;
        else if (m_colorTargets[b].texture == nullptr)
            m_backBufferViewIndex = b;
    }

    void TargetOperations::removeColorTarget(unsigned int index)
    {
        if (index >= m_colorTargets.size())
            return;
        // Removing the back-buffer entry also switches the back buffer off. Removing an earlier
        // entry shifts it: with the back buffer at 2, removing 0 makes it 1, while removing 3
        // leaves it at 2.
        if (index == m_backBufferViewIndex)
        {
            m_toBackBuffer = false;
            m_backBufferViewIndex = 0;
        }
        else if (m_toBackBuffer && index < m_backBufferViewIndex)
            // The back-buffer entry moves down with the list, and its index with it.
            --m_backBufferViewIndex;
        m_colorTargets.erase(m_colorTargets.begin() + index);
        --m_colorTargetCount;
    }

    // An explicit depth texture, or null for none, takes the place of the context's depth buffer.
    void TargetOperations::setDepthTarget(Texture* texture)
    {
        m_depthTarget = texture;
        m_toChainDepthBuffer = false;
    }

    void TargetOperations::setToBackBuffer(bool toBackBuffer, unsigned int index)
    {
        // Asking again for a back buffer that is already a target only moves it, by swapping with
        // the entry at the wanted place and not by shifting the rest. The index is limited to the
        // last entry: in a list of three, 9 means 2.
        if (toBackBuffer == m_toBackBuffer)
        {
            if (toBackBuffer)
                changeColorTargetOrder(m_backBufferViewIndex,
                                       std::min(index, static_cast<unsigned int>(m_colorTargets.size()) - 1));
            return;
        }
        m_toBackBuffer = toBackBuffer;
        if (toBackBuffer)
        {
            ++m_colorTargetCount;
            // Inserting moves the entries from this index on up by one; past the end, the back
            // buffer goes last and its index is taken from the new size.
            if (index < m_colorTargets.size())
            {
                m_colorTargets.insert(m_colorTargets.begin() + index, TargetDescriptor());
                m_backBufferViewIndex = index;
            }
            else
            {
                m_colorTargets.push_back(TargetDescriptor());
                m_backBufferViewIndex = static_cast<unsigned int>(m_colorTargets.size()) - 1;
            }
            return;
        }
        --m_colorTargetCount;
        if (m_backBufferViewIndex < m_colorTargets.size())
            m_colorTargets.erase(m_colorTargets.begin() + m_backBufferViewIndex);
    }

    Texture* TargetOperations::getColorTarget(unsigned int index) const
    {
        // The back-buffer entry stores no texture, so it is looked up at each call and follows the
        // active context. Without a context the answer is null, as for an index out of range.
        if (m_toBackBuffer && index == m_backBufferViewIndex)
        {
            RenderContext* context = activeContext();
            return context != nullptr ? context->getBackBuffer() : nullptr;
        }
        return index < m_colorTargets.size() ? m_colorTargets[index].texture : nullptr;
    }

    // Takes the size from the first colour target, and from the depth texture only when there are
    // no colour targets. Returns false and leaves width and height untouched when that texture is
    // missing or has a zero side, so a back buffer in first place gives false.
    bool TargetOperations::getTargetSize(unsigned int& width, unsigned int& height) const
    {
        // The back-buffer entry has no texture of its own.
        const Texture* texture = m_depthTarget;
        unsigned int mip = 0;
        if (m_colorTargetCount > 0 && !m_colorTargets.empty())
        {
            texture = m_colorTargets.front().texture;
            mip = m_colorTargets.front().mipIndex;
        }
        if (texture == nullptr || texture->getWidth() == 0 || texture->getHeight() == 0)
            return false;
        // Each mip level halves the side, but not below one: 1024 × 512 at mip 3 gives 128 × 64,
        // and at mip 10 gives 1 × 1. The limit of 31 is needed because shifting a 32-bit value by
        // 32 or more is undefined.
        width = std::max(texture->getWidth() >> std::min(mip, 31u), 1u);
        height = std::max(texture->getHeight() >> std::min(mip, 31u), 1u);
        return true;
    }

    int TargetOperations::getColorTargetRenderIndex(unsigned int index) const
    {
        return index < m_colorTargets.size() ? static_cast<int>(m_colorTargets[index].indexInTextureArray) : -1;
    }

    Texture* TargetOperations::getDepthTarget() const
    {
        // The context's depth buffer is fetched at each call, so it can change with the active
        // context, and is null without one.
        if (!m_toChainDepthBuffer)
            return m_depthTarget;
        RenderContext* context = activeContext();
        return context != nullptr ? context->getDepthBuffer() : nullptr;
    }

    void TargetOperations::forgetObject(const void* object)
    {
        for (Pass* pass : m_passes)
            pass->forgetObject(object);
        if (m_overloadedViewport == object)
            setOverloadedViewport(nullptr);
    }

    // Colour targets take the shortest form that fits: a plain string for a lone back buffer or
    // texture, an object when a slice or mip has to be kept, an array for several.
    // importClassFromTree accepts all of these.
    void TargetOperations::exportClassToTree(qvExport::Node* tree)
    {
        qvExport::Node* targets = tree->addMember("colorTargets");
        if (m_toBackBuffer && m_colorTargets.size() == 1)
            targets->setAsString(BACK_BUFFER);
        else if (m_toBackBuffer)
        {
            // Every entry, the back buffer as its marker at its own place, so that nothing is lost.
            targets->setAsArray();
            for (unsigned int i = 0; i < m_colorTargets.size(); ++i)
            {
                if (i == m_backBufferViewIndex)
                    targets->addElement()->setAsString(BACK_BUFFER);
                else if (m_colorTargets[i].texture != nullptr)
                    writeTargetObject(targets->addElement(), m_colorTargets[i]);
            }
        }
        else if (m_colorTargetCount < 2)
        {
            if (m_colorTargets.empty())
                targets->setAsString(NO_TARGET);
            else if (const TargetDescriptor& target = m_colorTargets[0]; target.texture != nullptr)
            {
                if (target.indexInTextureArray != 0 || target.mipIndex != 0)
                    writeTargetObject(targets, target);
                else
                    targets->setAsString(target.texture->getResourceName());
            }
        }
        else
        {
            targets->setAsArray();
            for (const TargetDescriptor& target : m_colorTargets)
                if (target.texture != nullptr)
                    writeTargetObject(targets->addElement(), target);
        }

        // Depth is the marker for the context's buffer, a texture's name, or the word for no
        // target; a texture with either reserved name could not be told apart on import.
        qvExport::Node* depth = tree->addMember("depthTarget");
        if (m_toChainDepthBuffer)
            depth->setAsString(DEPTH_BUFFER);
        else if (m_depthTarget != nullptr)
            depth->setAsString(m_depthTarget->getResourceName());
        else
            depth->setAsString(NO_TARGET);

        if (m_overloadedViewport != nullptr)
            tree->addMember("overloadViewport")->setAsString(m_overloadedViewport->getName());
        qvExport::Node* passes = tree->addMember("passes");
        passes->setAsArray();
        for (Pass* pass : m_passes)
            pass->exportClassToTree(passes->addElement());
        if (!m_name.empty())
            tree->addMember("name")->setAsString(m_name);
    }

    // Turns a string or an object into one colour target and appends it; only an object can carry
    // a slice or mip. An entry that yields no texture is dropped, since a target without a texture
    // would stand for the back buffer.
    void TargetOperations::processColorTargetObjectNode(qvExport::Node* entry)
    {
        TargetDescriptor target;
        if (entry->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
            entry->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING)
            target.texture = renderTexture(entry->getValueAsString(), RENDER_TARGET);
        else if (entry->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
        {
            if (qvExport::Node* name = declaration::stringMember(entry, "name"))
                target.texture = renderTexture(name->getValueAsString(), RENDER_TARGET);
            if (qvExport::Node* value = declaration::numberMember(entry, "indexInTextureArray"))
                target.indexInTextureArray = static_cast<unsigned int>(value->getValueAsInt());
            if (qvExport::Node* value = declaration::numberMember(entry, "mipIndex"))
                target.mipIndex = static_cast<unsigned int>(value->getValueAsInt());
        }
        if (target.texture != nullptr)
            addColorTarget(target);
    }

    // Creates the pass from its type word and appends it, then lets it read its own members from
    // the same node, with its parent already set by _placePass. A bad entry is logged and skipped,
    // and the passes after it are still read.
    void TargetOperations::processPassObjectNode(qvExport::Node* entry)
    {
        LogManager& log = LogManager::getInstanceRef();
        if (entry->getNodeNature() != qvExport::NODE_NATURE_OBJECT)
        {
            log.log("Pass declaration entry not an object.", LOG_SOURCE);
            return;
        }
        qvExport::Node* type = declaration::stringMember(entry, "type");
        if (type == nullptr)
        {
            log.log("Pass declaration entry needs a type.", LOG_SOURCE);
            return;
        }
        const qvMemory::StringView name = type->getValueAsString();
        Pass* pass = nullptr;
        // A new kind needs a branch here as well as a row in DECLARATION_TYPES in Pass.cpp, with
        // the same word.
        if (name == "clearTargets")
            pass = addClearTargetsPass(APPEND);
        else if (name == "compute")
            pass = addComputePass(APPEND);
        else if (name == "instancing")
            pass = addInstancingPass(APPEND);
        else if (name == "monoMaterial")
            pass = addMonoMaterialPass(APPEND);
        else if (name == "postProcess")
            pass = addPostProcessPass(APPEND);
        else if (name == "raytracing")
            pass = addRaytracingPass(APPEND);
        else if (name == "renderScene")
            pass = addRenderScenePass(APPEND);
        else
        {
            log.log("Pass declaration entry specified type unknown.", LOG_SOURCE);
            return;
        }
        if (pass != nullptr)
            pass->importClassFromTree(entry);
    }

    // Adds to what the object holds: colour targets and passes are appended, so importing twice
    // gives the passes twice. Depth, viewport and name are replaced, and only when their member is
    // present.
    void TargetOperations::importClassFromTree(qvExport::Node* tree)
    {
        using namespace declaration;
        if (qvExport::Node* targets = tree->getMemberValue("colorTargets"))
        {
            if (targets->getNodeNature() == qvExport::NODE_NATURE_ARRAY)
            {
                for (unsigned int i = 0; i < targets->getArraySize(); ++i)
                {
                    qvExport::Node* element = targets->getArrayElement(i);
                    // The marker has to be caught before the general case, which would look up a
                    // texture by that name.
                    if (element->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING &&
                        element->getValueAsString() == BACK_BUFFER)
                        setToBackBuffer(true, APPEND);
                    else
                        processColorTargetObjectNode(element);
                }
            }
            else if (targets->getNodeNature() == qvExport::NODE_NATURE_VALUE &&
                     targets->getNodeValueType() == qvExport::NODE_VALUE_TYPE_STRING)
            {
                const qvMemory::StringView name = targets->getValueAsString();
                if (name == BACK_BUFFER)
                    setToBackBuffer(true, 0);
                else if (name != NO_TARGET)
                    processColorTargetObjectNode(targets);
            }
            else if (targets->getNodeNature() == qvExport::NODE_NATURE_OBJECT)
                processColorTargetObjectNode(targets);
        }

        if (qvExport::Node* depth = stringMember(tree, "depthTarget"))
        {
            const qvMemory::StringView name = depth->getValueAsString();
            // Both reserved words are tested first, so that neither reaches the texture manager as
            // a name.
            if (name == DEPTH_BUFFER)
                setToChainDepthBuffer(true);
            else if (name == NO_TARGET)
                setDepthTarget(nullptr);
            else
                setDepthTarget(renderTexture(name, DEPTH_RENDER_TARGET));
        }
        if (qvExport::Node* viewport = stringMember(tree, "overloadViewport"))
            m_overloadedViewport = ViewportManager::getInstance()->createOrRetrieve(viewport->getValueAsString());
        if (qvExport::Node* passes = declaration::arrayMember(tree, "passes"))
            for (unsigned int i = 0; i < passes->getArraySize(); ++i)
                processPassObjectNode(passes->getArrayElement(i));
        if (qvExport::Node* name = stringMember(tree, "name"))
            m_name = name->getValueAsString();
    }
}
