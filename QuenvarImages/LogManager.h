/*
 * Declares the log manager of qvImages, marked with the library's export macro.
 */
#pragma once

#include <QuenvarImages/ImagesApi.h>
#include <QuenvarMemory/LogManagerBase.h>

QV_DECLARE_LOG_MANAGER(qvImages, QV_IMAGES_API)
