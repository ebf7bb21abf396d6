/*
 * Reads the stored colour index once, on the first frame, then writes the matching colour each
 * frame, so changes to that colour field keep reaching the material.
 */
#include "game/progression/car_customization_loader.h"

#include "engine/render/material.h"
#include "game/state/progress_keys.h"

namespace game {

void CarCustomizationLoader::OnFirstFrame() { whichColor = progress::Get(keys::CarColor); }

void CarCustomizationLoader::OnFrame() {
  if (!carMaterial || whichColor < 0 || whichColor > 7) return;
  const engine::Color* colors[8] = {&color0, &color1, &color2, &color3, &color4, &color5, &color6, &color7};
  carMaterial->SetColor("_Color", *colors[whichColor]);
}

}  // namespace game
