#pragma once

// Every control's data class, for the factories that make them all.
#include <QuenvarWinUi/controls/BasicControls.h>
#include <QuenvarWinUi/controls/ItemControls.h>
#include <QuenvarWinUi/controls/ScrollControls.h>
#include <QuenvarWinUi/controls/TabWindow.h>
#include <QuenvarWinUi/controls/TextControls.h>
#include <QuenvarWinUi/controls/TreeView.h>
