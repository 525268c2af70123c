/*
 * Declares the library's own log manager, through which the stage guard reports exceptions.
 */
#pragma once

#include <QuenvarMemory/LogManagerBase.h>
#include <QuenvarTasks/TasksApi.h>

QV_DECLARE_LOG_MANAGER(qvTasks, QV_TASKS_API)
