import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PortalHeader } from './PortalHeader';

describe('the sync chip', () => {
  it.each([
    [false, 'Connecting...', 'Sync Bus Online'],
    [true, 'Sync Bus Online', 'Connecting...'],
  ])('connected %s reads %j', (connected, shown, hidden) => {
    render(<PortalHeader activeTab="friends" onTabChange={() => undefined} isLiveConnected={connected} />);
    expect(screen.getByText(shown)).toBeInTheDocument();
    expect(screen.queryByText(hidden)).toBeNull();
  });
});
