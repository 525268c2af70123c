#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/resources/Enums.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarGraphics/core/Profilable.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

namespace qvGraphics
{
    class TargetOperations;

    // One step of a target operations' pass list. Each kind holds its settings and declaration members;
    // every back-end derives one executing class per kind and implements render.
    class QV_GRAPHICS_API Pass : public ProfilableClass, public qvExport::Exportable
    {
    public:
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;
        ~Pass() override;

        virtual void render() = 0;

        void exportClassToTree(qvExport::Node* tree) override;
        void importClassFromTree(qvExport::Node* tree) override;

        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }
        PASS_TYPE getType() const { return m_type; }
        TargetOperations* getParent() const { return m_parent; }
        void setParent(TargetOperations* parent) { m_parent = parent; }

        // An object the pass may point at (render queue, camera, shader, mesh, state) is being destroyed:
        // the pass lets go of it.
        virtual void forgetObject(const void* object);

        // The declaration "type" of a kind: "clearTargets", "compute" ... (empty for the unset kind).
        static qvMemory::StringView getDeclarationType(PASS_TYPE type);

    protected:
        explicit Pass(PASS_TYPE type) : m_type(type) {}

    private:
        TargetOperations* m_parent = nullptr;
        PASS_TYPE m_type;
        qvMemory::String m_name;
    };
}
