#pragma once

#include <qvEditor/core/Message.h>

namespace qvEditor
{
    // File, "New": the engine side destroys every object a project can hold and puts every view back on the
    // basic compositor, then posts a new instance whose UI side empties every panel's tracker. The editor's
    // own hidden objects, the basic compositor and the gizmo survive.
    class NewProjectMessage : public Message
    {
    public:
        void executeForEngine() override;
        void executeForUi() override;
    };

    namespace ProjectNewInternals
    {
        // Graphics thread: every view shows the basic compositor, then every compositor the editor tracks
        // but that one is erased, and the tracker's listeners hear of it before it is emptied.
        void resetCompositors();
    }
}
