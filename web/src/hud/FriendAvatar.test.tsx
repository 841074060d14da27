import { fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { BirthdayBadge } from './BirthdayBadge';
import { FriendAvatar } from './FriendAvatar';

describe('FriendAvatar', () => {
  it.each([
    ['kai', 'K'],
    ['', '?'],
    ['Friend k7q', 'F'],
    ['émile', 'É'],
  ])('without a photo, %j shows %j', (name, initial) => {
    render(<FriendAvatar name={name} />);
    expect(screen.getByText(initial)).toBeInTheDocument();
    expect(screen.queryByRole('img')).toBeNull();
  });

  it('falls back to the initial disc when the photo fails to load', () => {
    render(<FriendAvatar name="zev" src="https://img.test/zev.png" ringColorHex="#6366F1" />);
    const photo = screen.getByRole('img');
    expect(photo).toHaveAttribute('alt', 'zev');
    fireEvent.error(photo);
    expect(screen.queryByRole('img')).toBeNull();
    expect(screen.getByText('Z')).toHaveStyle({ borderColor: '#6366F1' });
  });

  it('tries a new photo address after an earlier one failed', () => {
    const { rerender } = render(<FriendAvatar name="zev" src="https://img.test/a.png" />);
    fireEvent.error(screen.getByRole('img'));
    rerender(<FriendAvatar name="zev" src="https://img.test/b.png" />);
    expect(screen.getByRole('img')).toHaveAttribute('src', 'https://img.test/b.png');
  });

  it.each([
    [false, '0 0 10px #F59E0B44'],
    [true, '0 0 16px #F59E0B, 0 0 24px rgba(56, 189, 248, 0.4)'],
  ])('speaking %s glows %s', (isSpeaking, shadow) => {
    const { container } = render(<FriendAvatar name="a" ringColorHex="#F59E0B" isSpeaking={isSpeaking} />);
    const ring = container.querySelector('.rounded-full.p-\\[2px\\]') as HTMLElement;
    expect(ring.style.boxShadow).toBe(shadow);
  });

  it('titles its state badge', () => {
    render(<FriendAvatar name="a" emoji="🌙" size="xs" />);
    expect(screen.getByTitle('Circadian state: 🌙')).toHaveTextContent('🌙');
  });
});

describe('BirthdayBadge', () => {
  it('draws nothing for an empty label', () => {
    const { container } = render(<BirthdayBadge badgeLabel="" month={1} day={2} />);
    expect(container).toBeEmptyDOMElement();
  });

  it.each([
    [3, 5, '🎂 Tomorrow(3/5)'],
    [undefined, 5, '🎂 Tomorrow'],
  ])('with month %s and day %s reads %j', (month, day, text) => {
    render(<BirthdayBadge badgeLabel="🎂 Tomorrow" month={month} day={day} className="extra" />);
    const pill = screen.getByText('🎂 Tomorrow').parentElement as HTMLElement;
    expect(pill).toHaveTextContent(text);
    expect(pill).toHaveClass('extra');
  });
});
