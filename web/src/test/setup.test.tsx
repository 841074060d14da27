import { render } from '@testing-library/react';
import { it, vi } from 'vitest';

// Each of these lists draws a React key warning, which the shared setup turns into a failure.
it.fails.each([
  ['two children with one key', () => render(<ul>{['a', 'a'].map((key) => <li key={key} />)}</ul>)],
  ['children without keys', () => render(<ul>{['a', 'b'].map((text) => <li>{text}</li>)}</ul>)],
  [
    'duplicate keys under a silenced console',
    () => {
      vi.spyOn(console, 'error').mockImplementation(() => undefined);
      render(<ul>{['a', 'a'].map((key) => <li key={key} />)}</ul>);
    },
  ],
])('%s fail the test', (_case, draw) => {
  draw();
});
