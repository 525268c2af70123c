#pragma once

#include <QuenvarWinUi/layouts/Layout.h>

#include <vector>

namespace qvWinUi
{
    // Children placed at an area of the parent's layout area, or at a gap beside another child (their
    // anchor). Anchors form a forest: links that would make a cycle are refused.
    class QV_WINUI_API RelativeLayout : public Layout
    {
    public:
        struct Placement
        {
            Component* component = nullptr;
            RELATIVE_POSITION position = NO_RELATION;
            // Without anchor the area in the layout area; with one x and y are the gaps.
            qvMaths::Rectangle area;
            Placement* anchor = nullptr;
            std::vector<Placement*> dependants;
        };

        explicit RelativeLayout(MainSystem* system) : Layout(system) { _type = RELATIVE; }
        ~RelativeLayout() override;

        void addComponent(Component* component, const qvMaths::Rectangle& area);
        void addComponent(Component* component, const qvMaths::Rectangle& area, RELATIVE_POSITION position,
                          Component* relativeTo);
        void removeComponent(Component* component) override;
        // Placeholders of anchors not added yet included.
        Component* getComponentAt(unsigned int index) const;
        const Placement* getPlacement(Component* component) const { return findPlacement(component, nullptr); }

        void setParentComponent(Component* parent) override;
        void update() override;
        void exportComponentsNodeEntry(qvExport::Node* node) override;
        void processComponentsNodeEntry(qvExport::Node* node) override;

    private:
        Placement* findPlacement(Component* component, const Placement* other) const;
        static void unlink(std::vector<Placement*>& list, Placement* placement);

        std::vector<Placement*> _placements;
        std::vector<Placement*> _unanchoredPlacements;
    };
}
