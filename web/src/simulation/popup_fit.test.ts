import { describe, expect, it } from 'vitest';
import { fit_popup } from './popup_fit';

// The imitation's part of a 380 x 220 window, kept 8 px clear of its edges.
const SMALL = { left: 8, top: 56, right: 372, bottom: 212 };
const DESKTOP = { left: 8, top: 91, right: 1272, bottom: 792 };

describe('fit_popup', () => {
  it.each([
    ['fits where it would like to be', 1008, 139, 256, 255, DESKTOP, { left: 1008, top: 139, maxWidth: 264, maxHeight: 653 }],
    ['above its bar, past the room top: moved down to it', 76, -49, 288, 100, SMALL, { left: 76, top: 56, maxWidth: 296, maxHeight: 156 }],
    ['past the room bottom: moved up until it ends there', 100, 150, 200, 100, SMALL, { left: 100, top: 112, maxWidth: 272, maxHeight: 100 }],
    ['taller than the room: starts at its top, held to its height', 108, 104, 256, 255, SMALL, { left: 108, top: 56, maxWidth: 264, maxHeight: 156 }],
    ['past the left edge: moved right', -40, 60, 288, 80, SMALL, { left: 8, top: 60, maxWidth: 364, maxHeight: 152 }],
    ['past the right edge: moved left', 200, 60, 288, 80, SMALL, { left: 84, top: 60, maxWidth: 288, maxHeight: 152 }],
    ['wider than the room: starts at its left edge, held to its width', 40, 60, 400, 80, SMALL, { left: 8, top: 60, maxWidth: 364, maxHeight: 152 }],
  ])('%s', (_, left, top, width, height, room, expected) => {
    expect(fit_popup(left, top, width, height, room)).toEqual(expected);
  });
});
