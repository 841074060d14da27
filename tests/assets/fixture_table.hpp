#pragma once
// The fixture web build (tests/assets/fixture), packed by the table generator at build time.

#include "context/asset_table.hpp"

namespace quorvant::context {
extern const AssetTable fixture_asset_table;
}
