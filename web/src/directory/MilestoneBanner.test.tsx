import { fireEvent, render, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { DAY_MS } from '../time/birthday';
import { MilestoneBanner } from './MilestoneBanner';
import { next_milestone_offer } from './usage_record';

const NOW = Date.UTC(2026, 0, 10);

function offer(supporter_tier: string, days_since_first: number, active_days_count = 3) {
  const milestone = next_milestone_offer(
    {
      first_active_at: NOW - days_since_first * DAY_MS,
      last_active_date: '2026-01-10',
      active_days_count,
      dismissed_milestones: [],
      supporter_tier,
    },
    NOW,
  );
  if (!milestone) throw new Error('no offer due');
  return milestone;
}

describe('MilestoneBanner', () => {
  it('thanks a supporter with one closing button', () => {
    const onDismiss = vi.fn();
    render(<MilestoneBanner milestone={offer('annual_backer', 200, 12)} onDismiss={onDismiss} onOpenPatronage={vi.fn()} />);
    const banner = screen.getByLabelText('Anniversary Milestone');
    expect(within(banner).getByText('Valued Patron')).toBeInTheDocument();
    expect(within(banner).getByText('12 active days')).toBeInTheDocument();
    expect(within(banner).getByRole('heading')).toHaveTextContent('🌟 Half-Year Anniversary with Quorvant');
    expect(within(banner).getByText(/as an Annual Backer ⭐!$/)).toBeInTheDocument();
    expect([...banner.querySelectorAll('button')].map((button) => button.textContent || button.getAttribute('aria-label'))).toEqual([
      'Dismiss milestone',
      'Thank You! Close',
    ]);
    fireEvent.click(within(banner).getByText('Thank You! Close'));
    fireEvent.click(within(banner).getByLabelText('Dismiss milestone'));
    expect(onDismiss).toHaveBeenCalledTimes(2);
  });

  it('suggests the Annual Backer pass past the first month, without closing', () => {
    const onDismiss = vi.fn();
    const onOpenPatronage = vi.fn();
    render(<MilestoneBanner milestone={offer('free', 200)} onDismiss={onDismiss} onOpenPatronage={onOpenPatronage} />);
    expect(screen.getByText('Usage Milestone')).toBeInTheDocument();
    fireEvent.click(screen.getByText('Annual Backer ($4.99)'));
    expect(onOpenPatronage).toHaveBeenCalledWith('annual_backer');
    expect(onDismiss).not.toHaveBeenCalled();
    fireEvent.click(screen.getByText('Maybe Later'));
    expect(onDismiss).toHaveBeenCalledOnce();
  });

  it('draws no tip button without a tip action', () => {
    render(<MilestoneBanner milestone={offer('free', 0, 30)} onDismiss={vi.fn()} />);
    expect(screen.getByText('Maybe Later')).toBeInTheDocument();
    expect(screen.queryByText('Coffee Tip ($2.99)')).toBeNull();
  });
});
