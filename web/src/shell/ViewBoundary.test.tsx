import { render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { PageRoot } from './PageRoot';

// Stands for any record that makes a view throw while it renders.
vi.mock('../hud/HudPanel', () => ({
  HudPanel: () => {
    throw new Error('bad record');
  },
}));

afterEach(() => {
  window.history.replaceState(null, '', '/');
});

describe('a view that fails to render', () => {
  it('leaves a small notice in its place and says why on the console', () => {
    const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.history.replaceState(null, '', '/?hud=standalone');
    render(<PageRoot />);
    expect(screen.getByTestId('view-fallback')).toHaveTextContent('This view could not be shown.');
    expect(screen.queryByTestId('standalone-hud')).toBeNull();
    const line = errors.mock.calls.find((call) => call[0] === '[standalone-hud] view failed to render:');
    expect(line?.[1]).toEqual(new Error('bad record'));
  });
});
