import { act, render, screen } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { FakeWebSocket } from '../test/fake_websocket';
import { friend_view } from '../test/friends';
import type { FriendView } from '../time/friend_view';
import { PageRoot } from './PageRoot';

// Stands for any record that makes a view throw while it renders; here the first event's Zev.
vi.mock('../hud/HudPanel', () => ({
  HudPanel: ({ activeFriends = [] }: { activeFriends?: FriendView[] }) => {
    if (activeFriends.some((friend) => friend.friendId === 'zev-tokyo')) throw new Error('bad record');
    return <div data-testid="hud-panel" />;
  },
}));

beforeEach(() => {
  FakeWebSocket.install();
});

afterEach(() => {
  window.history.replaceState(null, '', '/');
  vi.unstubAllGlobals();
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

  it.each(['/?hud=standalone', '/'])('at %s shows itself again with the next event', (page) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
    window.history.replaceState(null, '', page);
    render(<PageRoot />);
    expect(screen.getByTestId('view-fallback')).toBeInTheDocument();
    const frame = { eventType: 'CONTEXT_ACTIVE', activeFriends: [friend_view({ friendId: 'fine' })] };
    act(() => FakeWebSocket.latest().receive(JSON.stringify(frame)));
    expect(screen.queryByTestId('view-fallback')).toBeNull();
    expect(screen.getByTestId('hud-panel')).toBeInTheDocument();
  });
});
