// The report windows the main window opens; each opens a non-modal window
// and returns at once.
#pragma once

#include <cstdint>

void repstat_window_new();
void reptime_window_new(uint32_t kacc);
void repbudget_window_new();
void repbalance_window_new(uint32_t kacc);
void repvehicle_window_new();
