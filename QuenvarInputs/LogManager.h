/*
 * Declares the log manager that this library's classes write to.
 */
#pragma once

#include <QuenvarInputs/InputsApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvInputs, QV_INPUTS_API)
