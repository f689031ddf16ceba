// The run-time options menu.
#pragma once

void settings_menu();
