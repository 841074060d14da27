import './styles/font-faces.css';
import './index.css';
import './telemetry/instance';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { PageRoot } from './shell/PageRoot';

const root = document.getElementById('root');
if (root) {
  createRoot(root).render(
    <StrictMode>
      <PageRoot />
    </StrictMode>,
  );
}
