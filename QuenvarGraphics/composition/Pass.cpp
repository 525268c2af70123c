/*
 * Gives pass kinds their shared declaration members and the table that turns a kind into its
 * declaration word. A derived pass such as RenderScenePass calls the export and import here first
 * and then handles its own members.
 */
#include <QuenvarGraphics/composition/Pass.h>

#include <QuenvarGraphics/resources/DeclarationValues.h>

namespace qvGraphics
{
    namespace
    {
        struct PassTypeName
        {
            PASS_TYPE type;
            const char* name;
        };

        // These words must match the ones TargetOperations::processPassObjectNode compares with,
        // or an exported pass is not read back.
        constexpr PassTypeName DECLARATION_TYPES[] = {
            {PASS_CLEAR_TARGETS, "clearTargets"}, {PASS_COMPUTE, "compute"},
            {PASS_INSTANCING, "instancing"},      {PASS_MONO_MATERIAL, "monoMaterial"},
            {PASS_POST_PROCESS, "postProcess"},   {PASS_RENDER_SCENE, "renderScene"},
            {PASS_RAYTRACING, "raytracing"},
        };
    }

    Pass::~Pass() = default;

    qvMemory::StringView Pass::getDeclarationType(PASS_TYPE type)
    {
        for (const PassTypeName& entry : DECLARATION_TYPES)
            if (entry.type == type)
                return entry.name;
        return qvMemory::StringView("", 0);
    }

    void Pass::exportClassToTree(qvExport::Node* tree)
    {
        tree->addMember("type")->setAsString(getDeclarationType(m_type));
        tree->addMember("name")->setAsString(m_name);
    }

    // The type is not read: m_type is set at construction, after the word has already picked the
    // class to create.
    void Pass::importClassFromTree(qvExport::Node* tree)
    {
        if (qvExport::Node* name = declaration::stringMember(tree, "name"))
            m_name = name->getValueAsString();
    }

    void Pass::forgetObject(const void*)
    {
    }
}
