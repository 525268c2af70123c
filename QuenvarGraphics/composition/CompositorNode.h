/*
 * Declares the middle level of the composition chain, between a compositor and the target
 * operations that hold the passes. The node owns its operations and knows its compositor through a
 * plain pointer. Derived classes supply addOperations, which creates an object and hands it to
 * _appendOperations; the rest of the list handling is done by this class.
 */
#pragma once

#include <QuenvarExport/Exportable.h>
#include <QuenvarGraphics/core/GraphicsApi.h>
#include <QuenvarMemory/String.h>
#include <QuenvarMemory/StringView.h>

#include <vector>

namespace qvGraphics
{
    class Compositor;
    class TargetOperations;

    // One step of a compositor: target operations run in order while the node is active.
    class QV_GRAPHICS_API CompositorNode : public qvExport::Exportable
    {
    public:
        // The destructor deletes the operations, so a copied list of pointers would lead to
        // deleting them twice.
        CompositorNode(const CompositorNode&) = delete;
        CompositorNode& operator=(const CompositorNode&) = delete;
        ~CompositorNode() override;

        void exportClassToTree(qvExport::Node* tree) override;
        // Imported operations are appended after the existing ones.
        void importClassFromTree(qvExport::Node* tree) override;

        // The back-end makes operations of its own class and appends them.
        virtual TargetOperations* addOperations() = 0;
        virtual void deleteOperations(unsigned int index);
        virtual void changeOperationsOrder(unsigned int a, unsigned int b);
        // Takes effect at the next renderOperations, which reads the flag once before its loop.
        virtual void setActive(bool active) { m_active = active; }
        virtual void renderOperations();

        qvMemory::StringView getName() const { return m_name; }
        void setName(const qvMemory::StringView& name) { m_name = name; }
        Compositor* getParentCompositor() const { return m_parentCompositor; }
        // Just stores the pointer and does not add the node to the compositor's list;
        // Compositor::_appendNode does both.
        void setParentCompositor(Compositor* compositor) { m_parentCompositor = compositor; }
        bool getActive() const { return m_active; }
        unsigned int getOperationsCount() const { return static_cast<unsigned int>(m_operations.size()); }
        TargetOperations* getOperations(unsigned int index) const
        {
            // An index past the end gives null, so callers must check the result before using it.
            return index < m_operations.size() ? m_operations[index] : nullptr;
        }

        void forgetObject(const void* object);

    protected:
        CompositorNode() = default;

        // For the back-end's addOperations.
        TargetOperations* _appendOperations(TargetOperations* operations);

    private:
        // Owned, in rendering order and without null entries.
        std::vector<TargetOperations*> m_operations;
        qvMemory::String m_name;
        // Not owned: the compositor deletes its nodes, not the other way round.
        Compositor* m_parentCompositor = nullptr;
        bool m_active = true;
    };
}
