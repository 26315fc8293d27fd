// The transaction builders now live with the other wallet builders.
#pragma once

#include "core/wallet_builders.h"
