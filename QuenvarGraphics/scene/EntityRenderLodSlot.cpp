/*
 * Holds the mesh and shaders of one level of detail and decides which shader is really drawn.
 * m_shader is the one asked for, while m_activeShader is the one in use, which may be a default
 * picked from the mesh's attributes when the other does not fit. Once the level has an entity, it
 * is linked to its mesh and reports mesh and shader changes to the entity's queue. Bounds come
 * from the mesh and are placed with the node's transform, again on demand when marked dirty.
 */
#include <QuenvarGraphics/scene/EntityRenderLodSlot.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

#include <QuenvarExport/Node.h>
#include <QuenvarGraphics/scene/Entity.h>
#include <QuenvarGraphics/resources/Mesh.h>
#include <QuenvarGraphics/resources/MeshDataLinkTracker.h>
#include <QuenvarGraphics/resources/MeshManager.h>
#include <QuenvarGraphics/scene/Node.h>
#include <QuenvarGraphics/resources/Program.h>
#include <QuenvarGraphics/scene/RenderQueue.h>
#include <QuenvarGraphics/resources/Shader.h>
#include <QuenvarGraphics/resources/ShaderManager.h>

namespace qvGraphics
{
    namespace
    {
        const char* const HIT_SHADER = "QUENVAR_HIT_SHADER";

        // Null counts as not built in.
        bool isBuiltIn(const Shader* shader)
        {
            return shader != nullptr && shader->getIsBuiltInShader();
        }
    }

    // Picks by the attributes with index 0, richest match first: normals and texture coordinates
    // together, then either alone, then position. A mesh with positions and texture coordinates
    // gets DEFAULT_UV_SHADER, since position is asked for last. A null mesh gets the empty shader.
    Shader* EntityRenderLodSlot::getLayoutDefaultShader(Mesh* mesh)
    {
        ShaderManager* shaders = ShaderManager::getInstance();
        if (mesh == nullptr)
            return shaders->get(ShaderManager::DEFAULT_EMPTY_SHADER);
        const MeshInputLayout& layout = mesh->getInputLayout();
        const bool normal = layout.hasAttribute(layout.getNormalAttributeName(), 0);
        const bool texCoord = layout.hasAttribute(layout.getTexCoordAttributeName(), 0);
        if (normal && texCoord)
            return shaders->get(ShaderManager::DEFAULT_UV_NORMAL_SHADER);
        if (normal)
            return shaders->get(ShaderManager::DEFAULT_NORMAL_SHADER);
        if (texCoord)
            return shaders->get(ShaderManager::DEFAULT_UV_SHADER);
        if (layout.hasAttribute(layout.getPositionAttributeName(), 0))
            return shaders->get(ShaderManager::DEFAULT_POSITION_SHADER);
        return shaders->get(ShaderManager::DEFAULT_EMPTY_SHADER);
    }

    // m_activeShader is initialised from m_shader, so m_shader has to be declared before it in the
    // class.
    EntityRenderLodSlot::EntityRenderLodSlot()
    : m_shader(ShaderManager::getInstance()->get(ShaderManager::DEFAULT_POSITION_SHADER)),
      m_raytracingShader(ShaderManager::getInstance()->get(HIT_SHADER)), m_activeShader(m_shader)
    {
    }

    EntityRenderLodSlot::EntityRenderLodSlot(Mesh* mesh, Shader* shader)
    : m_mesh(mesh), m_raytracingShader(ShaderManager::getInstance()->get(HIT_SHADER))
    {
        if (shader == nullptr)
        {
            m_shader = m_activeShader = getLayoutDefaultShader(mesh);
            return;
        }
        // The requested shader is kept even if it does not fit, so that it can come into use when
        // the mesh layout changes.
        m_shader = shader;
        m_activeShader = isCompatibleWith(shader) ? shader : getLayoutDefaultShader(mesh);
    }

    // Copies the slot and entity pointers but links nothing. The owning slot has to reset them
    // before the copy is destroyed, or the destructor would unlink a level that was never linked.
    EntityRenderLodSlot::EntityRenderLodSlot(const EntityRenderLodSlot& other)
    : qvExport::Exportable(other), m_bounds(other.m_bounds), m_mesh(other.m_mesh), m_shader(other.m_shader),
      m_raytracingShader(other.m_raytracingShader), m_activeShader(other.m_activeShader),
      m_parentSlot(other.m_parentSlot), m_parentEntity(other.m_parentEntity), m_qualityMetric(other.m_qualityMetric),
      m_dirtyNodeTransform(other.m_dirtyNodeTransform)
    {
    }

    EntityRenderLodSlot& EntityRenderLodSlot::operator=(const EntityRenderLodSlot& other) = default;

    EntityRenderLodSlot::~EntityRenderLodSlot()
    {
        _unlink();
    }

    // Uses the same condition as linking: an entity and a mesh. It leaves m_parentEntity set, so
    // the caller has to clear or replace it to avoid unlinking twice.
    void EntityRenderLodSlot::_unlink()
    {
        if (m_parentEntity != nullptr && m_mesh != nullptr)
            MeshDataLinkTracker::getInstance()->unlink(m_mesh, this);
    }

    // Does not undo an earlier link; the caller unlinks first.
    void EntityRenderLodSlot::_setParentEntity(Entity* entity)
    {
        m_parentEntity = entity;
        if (entity != nullptr && m_mesh != nullptr)
        {
            MeshDataLinkTracker::getInstance()->link(m_mesh, this);
            meshBoundsUpdated();
        }
    }

    void EntityRenderLodSlot::_placeCornersWithNode()
    {
        Node* node = m_parentEntity != nullptr ? m_parentEntity->getParentNode() : nullptr;
        if (node != nullptr)
            m_bounds.updateTransformation(node->getAbsoluteTransform());
    }

    const BoundingBox& EntityRenderLodSlot::getBounds()
    {
        // Without a node the flag stays set, so the corners are placed once a node is there.
        if (m_dirtyNodeTransform && m_parentEntity != nullptr && m_parentEntity->getParentNode() != nullptr)
        {
            _placeCornersWithNode();
            m_dirtyNodeTransform = false;
        }
        return m_bounds;
    }

    void EntityRenderLodSlot::meshBoundsUpdated()
    {
        if (m_mesh == nullptr)
        {
            m_bounds = BoundingBox();
            return;
        }
        // This overwrites corners placed earlier, so the node's transform has to be applied again.
        m_bounds = m_mesh->getBounds();
        _placeCornersWithNode();
    }

    // Every input of the program must come from the mesh, by name and index, or from the shader's
    // instance slots, by name alone. If a program reads TEXCOORD 1 and the mesh has just TEXCOORD
    // 0, the shader fits only if it has an instance slot named TEXCOORD. Without a mesh, a shader
    // that has a program passes.
    bool EntityRenderLodSlot::isCompatibleWith(Shader* shader) const
    {
        if (shader == nullptr || shader->getProgram() == nullptr)
            return false;
        if (m_mesh == nullptr)
            return true;
        const MeshInputLayout& layout = m_mesh->getInputLayout();
        for (const ProgramSemanticEntry& semantic : shader->getProgram()->getInputSemantics())
        {
            if (!layout.hasAttribute(semantic._semanticName, semantic._semanticIndex) &&
                !shader->hasInstanceSlotSemanticName(semantic._semanticName))
                return false;
        }
        return true;
    }

    // A built-in shader is replaced even if it fits, so that the default can follow a layout that
    // gained attributes.
    bool EntityRenderLodSlot::_needsFallback() const
    {
        return !isCompatibleWith(m_activeShader) || isBuiltIn(m_activeShader);
    }

    void EntityRenderLodSlot::updateBasicShader()
    {
        if (_needsFallback())
            m_activeShader = getLayoutDefaultShader(m_mesh);
    }

    // The previous shader is passed in because m_activeShader is overwritten before the queue is
    // told. If the new shader does not fit, an active one that fits and is not built in stays in
    // use, while m_shader already names the new one.
    void EntityRenderLodSlot::_chooseShader(Shader* shader, Shader* previous)
    {
        m_shader = shader;
        if (isCompatibleWith(shader))
            m_activeShader = shader;
        else
            updateBasicShader();
        if (m_parentEntity != nullptr)
            m_parentEntity->getRenderQueue()->updateShader(m_parentEntity, m_parentSlot, this, previous, m_activeShader);
    }

    void EntityRenderLodSlot::setShader(Shader* shader)
    {
        if (shader == nullptr)
        {
            // A fitting active shader that is not built in survives this, and m_shader then
            // follows it.
            updateBasicShader();
            m_shader = m_activeShader;
            return;
        }
        _chooseShader(shader, m_activeShader);
    }

    void EntityRenderLodSlot::meshLayoutUpdated()
    {
        const bool fits = isCompatibleWith(m_shader);
        if (isBuiltIn(m_shader))
            updateBasicShader();
        // Brings back a requested shader that did not fit before. If it needs texture coordinates
        // and the old layout had none, a fallback was drawn; once the layout has them, the two
        // pointers differ and it becomes active.
        if (fits && m_shader != m_activeShader)
            _chooseShader(m_shader, m_activeShader);
        else if (!fits)
            updateBasicShader();
    }

    void EntityRenderLodSlot::setRaytracingShader(Shader* shader)
    {
        Shader* previous = m_raytracingShader;
        m_raytracingShader = shader;
        if (m_parentEntity != nullptr)
            m_parentEntity->getRenderQueue()->updateShaderRaytracing(m_parentEntity, m_parentSlot, this, previous,
                                                                     shader);
    }

    void EntityRenderLodSlot::setMesh(Mesh* mesh)
    {
        Mesh* previous = m_mesh;
        m_mesh = mesh;
        // Linking and bounds are left to _setParentEntity.
        if (m_parentEntity == nullptr)
            return;
        meshBoundsUpdated();
        meshLayoutUpdated();
        m_parentEntity->getRenderQueue()->updateMesh(m_parentEntity, m_parentSlot, this, previous, mesh);
        MeshDataLinkTracker* tracker = MeshDataLinkTracker::getInstance();
        // Unlinking before linking matters when both are the same mesh: the reverse order would
        // remove the new link.
        if (previous != nullptr)
            tracker->unlink(previous, this);
        if (mesh != nullptr)
            tracker->link(mesh, this);
    }

    void EntityRenderLodSlot::shaderErased(Shader* shader)
    {
        if (m_raytracingShader == shader)
            setRaytracingShader(nullptr);
        // If a fallback was being drawn, m_shader stays null and the queue hears nothing, as the
        // drawn shader has not changed.
        if (m_shader == shader)
            m_shader = nullptr;
        if (m_activeShader == shader)
        {
            m_activeShader = getLayoutDefaultShader(m_mesh);
            // The erased shader may be the layout default itself.
            if (m_activeShader == shader)
                m_activeShader = nullptr;
            // A different requested shader is kept, so a later layout change can still bring it
            // into use.
            if (m_shader == nullptr)
                m_shader = m_activeShader;
            if (m_parentEntity != nullptr)
                m_parentEntity->getRenderQueue()->updateShader(m_parentEntity, m_parentSlot, this, shader,
                                                               m_activeShader);
        }
    }

    void EntityRenderLodSlot::exportClassToTree(qvExport::Node* tree)
    {
        if (m_mesh != nullptr)
            tree->addMember("mesh")->setAsString(m_mesh->getResourceName());
        // Writes the requested shader, not the fallback in use, so the request survives a round
        // trip.
        if (m_shader != nullptr)
            tree->addMember("shader")->setAsString(m_shader->getResourceName());
        if (m_raytracingShader != nullptr)
            tree->addMember("raytracingShader")->setAsString(m_raytracingShader->getResourceName());
        tree->addMember("qualityMetric")->setAsFloat(m_qualityMetric);
    }

    void EntityRenderLodSlot::importClassFromTree(qvExport::Node* tree)
    {
        using qvExport::NODE_VALUE_TYPE_STRING;
        if (const qvExport::Node* name = declaration::stringMember(tree, "shader"))
            setShader(ShaderManager::getInstance()->createOrRetrieve(name->getValueAsString()));
        if (const qvExport::Node* name = declaration::stringMember(tree, "raytracingShader"))
            setRaytracingShader(ShaderManager::getInstance()->createOrRetrieve(name->getValueAsString()));
        // The mesh comes after the shader, so that with an entity setMesh checks the imported
        // shader against the layout and falls back if it does not fit.
        if (const qvExport::Node* name = declaration::stringMember(tree, "mesh"))
            setMesh(MeshManager::getInstance()->createOrRetrieve(name->getValueAsString()));
        const qvExport::Node* metric = tree->getMemberValue("qualityMetric");
        // A missing or non-numeric value leaves the metric as it was.
        if (metric != nullptr && metric->isValueTypeNumber())
            m_qualityMetric = metric->getValueAsFloat();
    }
}
